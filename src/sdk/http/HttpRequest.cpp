/*
 * A heap-allocated request deletes itself through its virtual destructor in Destroy.
 */
#include "HttpRequest.h"

void HttpRequest::Destroy()
{
    delete this;
}

HttpRequest::~HttpRequest() = default;
