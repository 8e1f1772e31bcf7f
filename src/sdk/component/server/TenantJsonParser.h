#pragma once

#include "TenantInfo.h"

#include <QJsonObject>
#include <QString>

// Parsers of the tenant configuration texts. Each changes only the fields whose keys are present, so
// later sources overlay earlier ones key by key. Flags are true only for the JSON number 1.

// False for an empty text or one that is not JSON; true otherwise (an array changes nothing).
bool TenantJsonParser(ZUVSDK::TenantInfo& info, const QString& text);
void ParseClassModeConfig(QJsonObject& object, ZUVSDK::ClassConfig& config);
void CodecJsonParser(ZUVSDK::CodecConfig& config, const QString& text);
void OtherJsonParser(ZUVSDK::OtherConfig& config, const QString& text);
