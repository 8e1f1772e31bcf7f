#pragma once

class QWidget;

// For the start-up benchmark (bench/startup): with ZUV_STARTUP_MARK naming a file, the first
// frame the home page paints after it reported itself loaded appends "home-page-painted" to that
// file. Nothing happens without the variable.
namespace StartupMark {

void homePageLoaded(QWidget* view);

}  // namespace StartupMark
