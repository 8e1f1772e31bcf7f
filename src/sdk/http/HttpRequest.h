#pragma once

// A request object that a runner can perform and dispose of without knowing its type.
// Owned by whichever thread runs it; one thread at a time.
class HttpRequest {
public:
    virtual void Run() = 0;
    // Deletes the object; the runner calls it in place of delete.
    virtual void Destroy();
    virtual ~HttpRequest();
};
