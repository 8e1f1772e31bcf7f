#pragma once

#include <map>
#include <string>
#include <vector>

#include "graphics/engine/gfx/Entity.h"
#include "graphics/world/Tex2d.h"

namespace gfx {
class SpriteTable;
}

namespace gfx::anim::frame {

struct Animation {
    std::string name;
    int first = 0;
    int count = 0;
};

// Plays a named texture sequence on the sprite of its entity; the owner sets name, interval,
// loop and mode (1: ping-pong when looping).
class FlipbookComp : public Comp {
public:
    void reset() override;
    std::string name;
    float interval = 0;
    bool loop = false;
    int mode = 0;
    float elapsed = 0;
    bool playing = false;
    int frame = 0;
    int previousFrame = 0;
    int frameIndex = 0;
    int steps = 0;
    bool backwards = false;
};

class FlipbookTable : public Table<FlipbookComp> {
public:
    explicit FlipbookTable(uint16_t capacity) : Table<FlipbookComp>(capacity) {}
};
FlipbookTable* newFlipbookTable(int capacity);

// The registered animations and the stepping of a world's flipbooks.
class SpriteEngine {
public:
    // An animation without frames is refused (logged): it could never be stepped.
    bool newAnimation(const std::string& name, Tex2d** textures, int count);
    void setTable(SpriteTable* sprites, FlipbookTable* flipbooks)
    {
        m_sprites = sprites;
        m_flipbooks = flipbooks;
    }
    void update(float dt);

private:
    void step(FlipbookComp& c, float dt);
    std::vector<Tex2d*> m_frames;
    std::vector<Animation> m_animations;
    std::map<std::string, int> m_Names;
    SpriteTable* m_sprites = nullptr;
    FlipbookTable* m_flipbooks = nullptr;
};

}  // namespace gfx::anim::frame
