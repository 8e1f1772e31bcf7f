#pragma once

// Asked by the application before it lets a close of the whole program through.
class ZUVApplicationDelegate
{
public:
    virtual bool beforeQuitFromSystemMenu() = 0;

protected:
    ~ZUVApplicationDelegate() = default;
};
