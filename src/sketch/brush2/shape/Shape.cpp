#include "brush2/shape/Shape.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "BrushShape.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushShapeCallback.h"

namespace Brush2 {

namespace {
std::atomic<int> g_shapeNumber{0};
}

Shape::Shape(BrushContext* context) : m_context(context) {}

Shape::~Shape()
{
    for (auto& child : m_children)
        if (child) child->m_parent = nullptr;
}

void Shape::createId()
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s_%d", m_context ? m_context->getRandomId().c_str() : "",
                  ++g_shapeNumber);
    m_shapeId = buf;
}

void Shape::addShape(std::shared_ptr<Shape> child, bool append)
{
    if (!child) return;
    if (append) {
        m_children.push_back(child);
    } else {
        if (std::find(m_children.begin(), m_children.end(), child) != m_children.end()) return;
        if (child->m_zIndex < 0) child->m_zIndex = ++m_nextChildZ;
        m_nextChildZ = std::max(m_nextChildZ, child->m_zIndex);
        auto at = m_children.begin();
        for (auto it = m_children.begin(); it != m_children.end(); ++it)
            if ((*it)->m_zIndex <= child->m_zIndex) at = it + 1;
        m_children.insert(at, child);
    }
    child->m_parent = this;
    child->didAddToSuperview();
}

void Shape::removeShape(const std::shared_ptr<Shape>& child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    std::shared_ptr<Shape> keep = *it;
    m_children.erase(it);
    keep->m_parent = nullptr;
    keep->didRemoveFromSuperview();
}

std::shared_ptr<Shape> Shape::findShape(const std::string& id)
{
    if (id.empty()) return nullptr;
    if (id == m_shapeId) return shared_from_this();
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        if ((*it)->m_shapeId == id) return *it;
    return nullptr;
}

std::shared_ptr<Shape> Shape::clone(BrushContext* context, bool flag)
{
    auto copy = std::make_shared<Shape>(context);
    copy->m_shapeType = m_shapeType;
    copy->m_zIndex = m_zIndex;
    copy->m_visible = m_visible;
    copy->m_nextChildZ = m_nextChildZ;
    for (auto& child : m_children) copy->addShape(child->clone(context, flag), true);
    copy->createId();
    return copy;
}

void Shape::serialize(BrushProto::Shape* out)
{
    out->set_shapetype(m_shapeType);
    out->set_shapeid(m_shapeId);
    out->set_visible(m_visible);
    out->set_zindex(m_zIndex);
    for (auto& child : m_children) child->serialize(out->add_childshapes());
}

void Shape::deserialize(const BrushProto::Shape& in)
{
    m_shapeType = in.shapetype();
    m_shapeId = in.shapeid();
    m_visible = in.has_visible() ? in.visible() : true;
    m_zIndex = in.zindex();
    m_children.clear();
    for (const BrushProto::Shape& rec : in.childshapes()) {
        std::shared_ptr<Shape> child = ShapeFactory::getShape(rec.shapetype(), m_context);
        if (!child) continue;  // a kind this build cannot draw
        child->deserialize(rec);
        addShape(child, true);
    }
}

void Shape::onShapeChanged(int operationType, bool isUp, const char* uuid)
{
    BrushShapeChangedInfo info(m_shapeId.c_str(), m_shapeType, operationType);
    info.isUp = isUp;
    if (uuid) info.setUuid(uuid);
    doShapeChanged(info);
}

void Shape::doShapeChanged(BrushShapeChangedInfo& info)
{
    if (m_context && m_context->getScene()) m_context->getScene()->doShapeChangedCallback(this, info);
}

std::shared_ptr<Shape> ShapeFactory::getShape(int kind, BrushContext* context)
{
    if (kind == 0) return std::make_shared<Shape>(context);
    return nullptr;
}

}  // namespace Brush2
