/*
 * Checks what BrushGraphicsBuilder hands out and how its shape and text objects write into the
 * component tables of the builder's world. The tests set values through the interface objects,
 * take the entity id from the concrete class, and read the components back from the tables through
 * dbOf. A component pointer taken from a table can go stale when another component there is
 * deleted, so the order of lookups and deletions matters. Releasing an object frees its entity,
 * even if its component was removed beforehand.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/BrushGraphicsBuilder.h"
#include "graphics/GraphicsShape2d.h"
#include "graphics/GraphicsText.h"
#include "graphics/engine/gfx/TextTable.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"

using namespace effects;

namespace {
gfx::DB* dbOf(IBrushGraphicsBuilder& b)
{
    // The downcast is unchecked and its result is dereferenced at once, so the builder passed in
    // must have a world; one built on nullptr would crash here.
    return static_cast<gfx::World*>(b.getWorld())->getDB();
}
}  // namespace

TEST(BrushGraphicsBuilder, WithoutAWorldMakesNothing)
{
    // An explicit null differs from the default constructor, which makes a world of its own. With
    // null there is no place to put entities, so the factories called below return null instead of
    // an object that cannot work.
    BrushGraphicsBuilder none(nullptr);
    PathConfig config;
    ZOrderManager z;
    MagicBrushParams magic;
    EXPECT_EQ(none.getWorld(), nullptr);
    EXPECT_EQ(none.newPathEffects(config), nullptr);
    EXPECT_EQ(none.newGraphicsShape2d(), nullptr);
    EXPECT_EQ(none.newGraphicsText(), nullptr);
    EXPECT_EQ(none.newArtBrush(3), nullptr);
    EXPECT_EQ(none.newBrushTimer(), nullptr);
    EXPECT_EQ(none.newIceSnow(&z), nullptr);
    EXPECT_EQ(none.newPeachBlossom(&z), nullptr);
    EXPECT_EQ(none.newRainbow(&z), nullptr);
    EXPECT_EQ(none.newSmileBrush(3), nullptr);
    EXPECT_EQ(none.newMagicBrush(magic), nullptr);
    EXPECT_EQ(none.newDazzlingBrush(&z, 4, 1, 2, true), nullptr);
    EXPECT_EQ(none.newEraserEffect(), nullptr);
    EXPECT_EQ(none.newScreenShot(), nullptr);
}

// The builder's own world: unbound, kept for the builder's life and never made anew.
TEST(BrushGraphicsBuilder, OwnsOneUnboundWorld)
{
    BrushGraphicsBuilder builder;
    gfx::IWorld* world = builder.getWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_FALSE(world->isBind());
    EXPECT_EQ(builder.getWorld(), world);
}

TEST(GraphicsShape2d, EntityCarriesATransformAndAMeshUntilDeleted)
{
    BrushGraphicsBuilder builder;
    gfx::DB* db = dbOf(builder);
    // Baselines, so the checks below compare differences and do not depend on what the new world
    // already holds.
    const uint32_t meshes = db->getShape2dTable()->count(), transforms = db->getTransformTable()->count();
    // Declared after the builder and so destroyed before it: releasing the shape edits tables that
    // belong to the builder's world.
    std::unique_ptr<IGraphicsShape2d> shape(builder.newGraphicsShape2d());
    ASSERT_NE(shape, nullptr);
    auto* concrete = dynamic_cast<GraphicsShape2d*>(shape.get());
    ASSERT_NE(concrete, nullptr);
    // Copied out because the id is still needed for the alive() check once the shape is gone.
    const uint32_t entity = concrete->getEntity();
    EXPECT_TRUE(db->getEntityManager()->alive(entity));
    gfx::Shape2dComp* mesh = db->getShape2dTable()->comp(entity);
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(mesh->getVisible());
    EXPECT_EQ(mesh->getBlend(), gfx::BLEND_PREMULTIPLIED);
    EXPECT_EQ(mesh->getZOrder(), 0xFFFF);
    EXPECT_EQ(mesh->getLayer(), gfx::LAYER_FRONT);
    EXPECT_EQ(mesh->getVertexCount(), 0);
    ASSERT_NE(db->getTransformTable()->comp(entity), nullptr);
    EXPECT_EQ(db->getShape2dTable()->count(), meshes + 1);
    // From here mesh points at a deleted component, so only the id and the table counts are used.
    shape.reset();
    EXPECT_FALSE(db->getEntityManager()->alive(entity));
    EXPECT_EQ(db->getShape2dTable()->count(), meshes);
    EXPECT_EQ(db->getTransformTable()->count(), transforms);
}

TEST(GraphicsShape2d, SettersReachTheMeshAndTransformsLeaveTheVertices)
{
    BrushGraphicsBuilder builder;
    gfx::DB* db = dbOf(builder);
    std::unique_ptr<IGraphicsShape2d> shape(builder.newGraphicsShape2d());
    // Another entity's mesh deleted under it moves its component: it is looked up again.
    std::unique_ptr<IGraphicsShape2d> before(builder.newGraphicsShape2d());
    // After the swap, shape holds the entity made second and before the one made first, so the
    // reset deletes the earlier component and leaves the later one to be moved.
    std::swap(before, shape);
    before.reset();
    const uint32_t entity = dynamic_cast<GraphicsShape2d*>(shape.get())->getEntity();
    shape->setZOrder(70000);
    shape->setVisible(true);
    shape->setLayer(gfx::LAYER_MAIN);
    shape->setBlend(2);
    shape->setType(5);
    shape->setColor(0x11223344u);
    shape->setBatchId(9);
    shape->setTexId(12);
    shape->setStable();
    gfx::Tex2d tex;
    tex.id = 33;
    // Comes after setTexId on purpose: the texture's own id replaces the 12, so getTexId() gives
    // 33, while the batch id stays 9. The mesh keeps the address of tex, not a copy, so tex has to
    // outlive any read through the mesh.
    shape->setTex2d(&tex);
    gfx::PosTexColorVertex v;
    v.init(10, 20, 0.5f, 1, 0xFFFFFFFFu);
    shape->addVertex(v);
    // Fetched only after the deletion above. It can be reused to the end of the test because
    // nothing below adds or removes a mesh.
    gfx::Shape2dComp* mesh = db->getShape2dTable()->comp(entity);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getZOrder(), 4464);  // 70000 modulo 65536
    EXPECT_TRUE(mesh->getVisible());
    EXPECT_EQ(mesh->getLayer(), gfx::LAYER_MAIN);
    EXPECT_EQ(mesh->getBlend(), gfx::BLEND_ALPHA);
    EXPECT_EQ(mesh->getType(), 5);
    EXPECT_EQ(mesh->getColor(), 0x11223344u);
    EXPECT_EQ(mesh->getBatchId(), 9);
    EXPECT_EQ(mesh->getStable(), gfx::STABLE_DONE);
    EXPECT_EQ(mesh->getTex2d(), &tex);
    EXPECT_EQ(mesh->getTexId(), 33);
    ASSERT_EQ(mesh->getVertexCount(), 1);

    shape->moveComp(5, 6);
    // The first pair is the scale and the second the pivot; both land in the Transform component
    // beside the position set by moveComp.
    shape->scaleComp(2, 2, 100, 50);
    gfx::Transform* t = db->getTransformTable()->comp(entity);
    EXPECT_EQ(t->getPosition(), glm::vec2(5, 6));
    EXPECT_EQ(t->getScale(), glm::vec2(2, 2));
    EXPECT_EQ(t->getPivot(), glm::vec2(100, 50));
    shape->resetComp();
    EXPECT_EQ(t->getPosition(), glm::vec2(0, 0));
    EXPECT_EQ(t->getScale(), glm::vec2(1, 1));
    EXPECT_EQ(t->getPivot(), glm::vec2(0, 0));
    // The vertex still holds the numbers it was added with, because move, scale and reset work on
    // the transform alone.
    const gfx::PosTexColorVertex& kept = mesh->getVertex()->getData()[0];
    EXPECT_EQ(kept.x, 10);
    EXPECT_EQ(kept.y, 20);

    // Only the geometry goes; texture and colour stay, so a cleared shape can be refilled without
    // being set up again.
    shape->clear();
    EXPECT_EQ(mesh->getVertexCount(), 0);
    EXPECT_EQ(mesh->getTex2d(), &tex);
    EXPECT_EQ(mesh->getColor(), 0x11223344u);
}

TEST(GraphicsShape2d, MeshStopsAtItsVertexLimit)
{
    BrushGraphicsBuilder builder;
    std::unique_ptr<IGraphicsShape2d> shape(builder.newGraphicsShape2d());
    gfx::PosTexColorVertex v;
    // One vertex more than fits: the last call is dropped without an error. The literal 32764
    // below, which is 4 x 8191, also makes the test fail if the constant itself changes.
    for (int i = 0; i < gfx::Shape2dComp::kMaxVertices + 1; ++i) shape->addVertex(v);
    EXPECT_EQ(dynamic_cast<GraphicsShape2d*>(shape.get())->getShape2dComp()->getVertexCount(), 32764);
}

// With its component removed by someone else, every operation does nothing.
TEST(GraphicsShape2d, OperationsOnARemovedComponentDoNothing)
{
    BrushGraphicsBuilder builder;
    gfx::DB* db = dbOf(builder);
    std::unique_ptr<IGraphicsShape2d> shape(builder.newGraphicsShape2d());
    const uint32_t entity = dynamic_cast<GraphicsShape2d*>(shape.get())->getEntity();
    // Deleted straight from the tables, so the shape object still holds an entity id whose lookups
    // now give null. Its destructor also runs in this state when the test ends.
    db->getShape2dTable()->deleteComp(entity);
    db->getTransformTable()->deleteComp(entity);
    gfx::PosTexColorVertex v;
    shape->addVertex(v);
    shape->setVisible(true);
    shape->moveComp(1, 1);
    shape->resetComp();
    gfx::Tex2d tex;
    shape->setTex2d(&tex);
    // Still null, so the setters did not quietly create a fresh component either.
    EXPECT_EQ(db->getShape2dTable()->comp(entity), nullptr);
    EXPECT_EQ(db->getTransformTable()->comp(entity), nullptr);
}

TEST(GraphicsText, OneTextComponentAndNoTransform)
{
    BrushGraphicsBuilder builder;
    gfx::DB* db = dbOf(builder);
    const uint32_t texts = db->getTextTable()->count();
    std::unique_ptr<IGraphicsText> text(builder.newGraphicsText());
    ASSERT_NE(text, nullptr);
    const uint32_t entity = dynamic_cast<GraphicsText*>(text.get())->getEntity();
    EXPECT_EQ(db->getTextTable()->count(), texts + 1);
    // Text needs no transform, since its position is stored in the text component itself, as
    // setPosition shows below.
    EXPECT_EQ(db->getTransformTable()->comp(entity), nullptr);

    gfx::TextMarker marker;
    const short hi[] = {'h', 'i'};
    // The 2 counts 16-bit characters, not bytes; the array has no terminator, so the length must
    // be given.
    marker.text = gfx::B16String(hi, 2);
    marker.scale = 2;
    text->setText(marker);
    text->setVisible(true);
    text->setZOrder(70000);
    text->setLayer(gfx::LAYER_MAIN);
    text->setBlend(2);
    text->setType(3);
    text->setStable(gfx::STABLE_DONE);
    // The third number is the right edge, not a width: it reads back as right = 30, not 1 + 30 =
    // 31.
    text->setBound({1, 2, 30, 40});
    text->setPosition({5, 6});
    TextLineLayoutDesc desc;
    desc.maxWidth = 120;
    desc.lineCount = 1;
    text->setLayoutDesc(desc);
    const gfx::TextComp* c = db->getTextTable()->comp(entity);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getText().text.size(), 2u);
    EXPECT_EQ(c->getText().scale, 2);
    EXPECT_TRUE(c->getVisible());
    EXPECT_EQ(c->getZOrder(), 4464);
    EXPECT_EQ(c->getLayer(), gfx::LAYER_MAIN);
    EXPECT_EQ(c->getBlend(), gfx::BLEND_ALPHA);
    EXPECT_EQ(c->getType(), 3);
    EXPECT_EQ(c->getStable(), gfx::STABLE_DONE);
    EXPECT_EQ(c->getBound().right, 30);
    EXPECT_EQ(c->getPosition().y, 6);
    EXPECT_EQ(c->getLayoutDesc().maxWidth, 120);

    db->getTextTable()->deleteComp(entity);  // gone under it: the setters do nothing
    text->setVisible(false);
    text->setText(marker);
    // The entity is released although its component has already gone, and the count returns to the
    // baseline without dropping below it.
    text.reset();
    EXPECT_EQ(db->getTextTable()->count(), texts);
    EXPECT_FALSE(db->getEntityManager()->alive(entity));
}
