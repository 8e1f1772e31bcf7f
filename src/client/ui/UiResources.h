#pragma once

// Style resources, base style sheet and translations of the meeting UI, from the bundle's
// Resources folder. Main thread.

#include <zuvsdk/ZuvSdkDef.h>

#include <QString>

class QApplication;

// The Resources folder: <application folder>/../Resources.
QString uiResourcesFolder();
void loadRccFile();
void loadQssStyle();
void loadLanguage(QApplication& application, ZUVSDK::SDK_LANGUAGE_ID language);
void initQAppTranslate();

// Reads a sheet (empty when missing) and splices in the shared fragments ("$QScrollBarH", ...).
QString readBaseStyleSheet();
