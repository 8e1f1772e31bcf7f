#include "brush2/sm/DrawingStates.h"

#include "brush2/gesture/Recognizer.h"
#include "brush2/sm/states/canvas/CanvasStates.h"
#include "brush2/sm/states/freeline/FreeEraserState.h"
#include "brush2/sm/states/freeline/FreeLineState.h"
#include "brush2/sm/states/line/LineStates.h"
#include "brush2/state/StateManager.h"

namespace Brush2 {

namespace {

template <typename T>
StateRegistration row(int order, std::vector<int> codes)
{
    return {order, T::NAME, std::move(codes),
            [](StatePool* pool, const std::string&) -> State* { return new T(pool); }};
}

template <typename T>
StateRegistration rowWithContext(int order, std::vector<int> codes)
{
    return {order, T::NAME, std::move(codes),
            [](StatePool* pool, const std::string& contextId) -> State* { return new T(pool, contextId); }};
}

}  // namespace

void installDrawingStates()
{
    StateRegistry::add(rowWithContext<FreeLineState>(3, {1002}));
    StateRegistry::add(row<StraightLineState>(4, {1003}));
    StateRegistry::add(rowWithContext<FreeEraserState>(9, {1009}));
    StateRegistry::add(rowWithContext<FillLineState>(21, {1021}));
    StateRegistry::add(row<ArcLineState>(36, {1055}));
    StateRegistry::add(rowWithContext<SmileLineState>(24, {1025}));
    StateRegistry::add(rowWithContext<DazzlingLineState>(26, {1026}));
    StateRegistry::add(rowWithContext<MagicLineState>(33, {1042}));
    StateRegistry::add(row<ResizeState>(15, {1011}));
    StateRegistry::add(row<CanvasMoveState>(16, {1012, 6022}));
    StateRegistry::add(row<CanvasZoomState>(17, {1013, 6023}));
    StateRegistry::add(row<CanvasRotateState>(18, {1014, 6024, 6015}));
    StateRegistry::add(row<CanvasAlignState>(19, {1036}));
    StateRegistry::add(row<CanvasDragState>(45, {1064}));
    StateRegistry::add(row<CanvasSetState>(46, {1065}));
    StateManager::setMaker([](const std::string& contextId) { return new StateManager(contextId); });
    GlobalStateMachine::setMaker([] { return std::make_shared<GlobalStateMachine>(); });
    Recognizer::setMaker([](int ppi) { return new Recognizer(ppi); });
}

// The whiteboard library links every object of this archive, so its views get real machines.
namespace {
const bool installed = [] {
    installDrawingStates();
    return true;
}();
}  // namespace

}  // namespace Brush2
