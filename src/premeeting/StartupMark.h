#pragma once

class QWidget;

// For the start-up benchmark (bench/startup): with ZUV_STARTUP_MARK naming a file, each stage of
// the start appends "<stage> <milliseconds since the epoch>" to that file, the last one
// "home-page-painted", the first frame the home page paints after it reported itself loaded.
// Nothing happens without the variable.
namespace StartupMark {

void stage(const char* name);
void homePageLoaded(QWidget* view);

}  // namespace StartupMark
