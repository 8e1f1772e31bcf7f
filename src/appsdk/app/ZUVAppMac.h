#pragma once

// Native dialogs of the framework. Main thread.
class ZUVAppMac
{
public:
    // Modal warning that the program must not run from where it lies; returns when dismissed.
    static void showStartFromApplicationHint();
};
