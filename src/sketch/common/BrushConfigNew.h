#pragma once

namespace Brush2 {

// Colour of four components in 0..1.
struct Color2 {
    float r = 1, g = 0, b = 0, a = 1;

    Color2() = default;
    Color2(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    Color2(int r_, int g_, int b_, int a_)
        : r(r_ / 255.0f), g(g_ / 255.0f), b(b_ / 255.0f), a(a_ / 255.0f) {}
    explicit Color2(unsigned rgba);

    unsigned rgba() const;     // 0xRRGGBBAA
    unsigned memRGBA() const;  // r in the lowest byte, a in the highest
    bool operator==(const Color2& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

class BrushConfigNewPrivate;

// Process-wide pen tables: colour and size handles 0-14 built in, 256 and above registered at
// run time. Lookups come from any thread while the render thread registers, so the tables
// are guarded by a shared mutex.
class BrushConfigNew {
public:
    static BrushConfigNew* getInstance();
    virtual ~BrushConfigNew();

    bool registerColor(int handle, Color2 color);
    bool registerSize(int handle, float relativeWidth);
    Color2 getColor(int handle);
    float getRegisterSize(int handle);
    float getSize(int handle, float referenceWidth);
    float getSizePx(float scale, float relativeWidth, float referenceWidth);
    void setFeature(int index, int value);
    int getFeature(int index);

    static constexpr int kFirstRegisteredHandle = 256;

private:
    BrushConfigNew();
    BrushConfigNewPrivate* d;
};

}  // namespace Brush2
