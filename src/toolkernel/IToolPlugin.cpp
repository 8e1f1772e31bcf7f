// The interface's meta-object lives here, once, for the program and every plug-in.
#include "IToolPlugin.h"
