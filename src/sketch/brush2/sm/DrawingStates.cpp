#include "brush2/sm/DrawingStates.h"

#include "brush2/gesture/Recognizer.h"
#include "brush2/sm/states/canvas/CanvasStates.h"
#include "brush2/sm/states/freeline/FreeEraserState.h"
#include "brush2/sm/states/freeline/FreeLineState.h"
#include "brush2/sm/states/circle/CircleState.h"
#include "brush2/sm/states/ellipse/EllipseState.h"
#include "brush2/sm/states/get/GetStates.h"
#include "brush2/sm/states/image/ImageStates.h"
#include "brush2/sm/states/laser/LaserState.h"
#include "brush2/sm/states/line/LineStates.h"
#include "brush2/sm/states/page/PageState.h"
#include "brush2/sm/states/rect/RectStates.h"
#include "brush2/sm/states/screenshot/ScreenShotState.h"
#include "brush2/sm/states/selection/SelectionStates.h"
#include "brush2/sm/states/setting/SettingStates.h"
#include "brush2/sm/states/shape/ShapeStates.h"
#include "brush2/sm/states/shortcut/PressKeyState.h"
#include "brush2/sm/states/svg/SvgState.h"
#include "brush2/sm/states/text/TextStates.h"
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
    StateRegistry::add(row<SelectingState>(2, {1001}));
    StateRegistry::add(row<PressAnchorState>(11, {}));
    StateRegistry::add(row<PressShapeState>(12, {}));
    StateRegistry::add(row<PressNothingState>(13, {}));
    StateRegistry::add(row<RangeSelectionState>(14, {}));
    StateRegistry::add(row<RectState>(5, {1004}));
    StateRegistry::add(row<DragRectState>(6, {1040, 1057, 6017, 6018}));
    StateRegistry::add(row<CircleState>(7, {1006}));
    StateRegistry::add(row<SvgState>(10, {1010}));
    StateRegistry::add(row<EllipseState>(8, {1005}));
    StateRegistry::add(row<PressKeyState>(20, {3007, 3008, 3009}));
    StateRegistry::add(row<GetDataState>(22, {1022}));
    StateRegistry::add(row<SettingShapeColorState>(23, {1024}));
    StateRegistry::add(row<PageState>(25, {1027, 1028, 1029, 1030, 1060, 1061}));
    StateRegistry::add(row<ScreenShotState>(27, {1032}));
    StateRegistry::add(row<GetPropertyState>(28, {1033}));
    StateRegistry::add(row<SettingColorTableState>(29, {1034}));
    StateRegistry::add(row<SettingSizeTableState>(30, {1035}));
    StateRegistry::add(row<LaserState>(31, {1037, 1038, 1039}));
    StateRegistry::add(row<ImageState>(32, {7101, 1043, 1044, 6025, 6044}));
    StateRegistry::add(row<SettingParamsState>(34, {1045}));
    StateRegistry::add(row<TextState>(37, {1056, 7001}));
    StateRegistry::add(row<TextUpdateState>(38, {}));
    StateRegistry::add(row<ImageMaskLayerState>(39, {7100, 6016}));
    StateRegistry::add(row<SettingShape2dShadowState>(35, {1041}));
    StateRegistry::add(row<DeleteState>(40, {1058}));
    StateRegistry::add(row<CopyState>(41, {1062}));
    StateRegistry::add(row<TempState>(42, {6020, 6021}));
    StateRegistry::add(row<UpdateShapeState>(43, {1059}));
    StateRegistry::add(row<UpdateShapeFrameState>(44, {8001}));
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
