#include "TenantJsonParser.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace {

bool parseObject(const QString& text, QJsonDocument& doc)
{
    if (text.isEmpty())
        return false;
    QJsonParseError err{};
    doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    return err.error == QJsonParseError::NoError;
}

void flag(const QJsonObject& o, const char* key, bool& field)
{
    if (!o.contains(QLatin1String(key)))
        return;
    const QJsonValue v = o.value(QLatin1String(key));
    field = v.isDouble() && v.toDouble() == 1.0;
}

void integer(const QJsonObject& o, const char* key, int& field)
{
    if (!o.contains(QLatin1String(key)))
        return;
    const QJsonValue v = o.value(QLatin1String(key));
    const double d = v.isDouble() ? v.toDouble() : 0.5;
    const bool whole = std::floor(d) == d && d >= std::numeric_limits<int32_t>::min() &&
                       d <= std::numeric_limits<int32_t>::max();
    field = whole ? static_cast<int>(d) : 0;
}

void text(const QJsonObject& o, const char* key, std::wstring& field)
{
    if (!o.contains(QLatin1String(key)))
        return;
    const QJsonValue v = o.value(QLatin1String(key));
    field = v.isString() ? v.toString().toStdWString() : std::wstring();
}

}  // namespace

bool TenantJsonParser(ZUVSDK::TenantInfo& info, const QString& input)
{
    QJsonDocument doc;
    if (!parseObject(input, doc))
        return false;
    if (!doc.isObject())
        return true;
    const QJsonObject o = doc.object();
    integer(o, "app_mode", info.app_mode);
    text(o, "project_name", info.project_name);
    text(o, "app_name", info.app_name);
    flag(o, "if_feedback", info.if_feedback);
    text(o, "feedback_url", info.feedback_url);
    flag(o, "if_invite", info.if_invite);
    flag(o, "if_conference_id", info.if_conference_id);
    flag(o, "if_cloud_record", info.if_cloud_record);
    flag(o, "if_show_cloud_record", info.if_show_cloud_record);
    flag(o, "if_local_record", info.if_local_record);
    flag(o, "if_live", info.if_live);
    flag(o, "if_auto_live", info.if_auto_live);
    flag(o, "if_show_livestatus", info.if_show_livestatus);
    flag(o, "if_stop_live_before_set_host", info.if_stop_live_before_set_host);
    flag(o, "if_link_supported", info.if_link_supported);
    integer(o, "link_req_max", info.link_req_max);
    flag(o, "if_enable_single_pc", info.if_enable_single_pc);
    flag(o, "if_app_mode_switch", info.if_app_mode_switch);
    if (o.contains("mode_config")) {
        const QJsonObject mode = o.value("mode_config").toObject();
        if (mode.contains("class")) {
            QJsonObject cls = mode.value("class").toObject();
            ParseClassModeConfig(cls, info.class_config);
        }
    }
    flag(o, "if_duration", info.if_duration);
    flag(o, "if_check_sink", info.if_check_sink);
    flag(o, "if_device_testing_open", info.if_device_testing_open);
    flag(o, "if_window_title", info.if_window_title);
    flag(o, "if_share_audio", info.if_share_audio);
    flag(o, "if_auto_adjust_mic", info.if_auto_adjust_mic);
    flag(o, "if_howling_detect", info.if_howling_detect);
    flag(o, "if_d3drender", info.if_d3drender);
    flag(o, "if_fhd_video", info.if_fhd_video);
    flag(o, "if_fullscreen_projector", info.if_fullscreen_projector);
    integer(o, "max_video_num_per_page", info.max_video_num_per_page);
    integer(o, "max_video_num_in_float", info.max_video_num_in_float);
    flag(o, "if_3d", info.if_3d);
    text(o, "clr_video_bk", info.clr_video_bk);
    if (o.contains("if_live_layout")) {
        const QJsonValue v = o.value("if_live_layout");
        info.if_live_layout = v.isBool() && v.toBool();
    }
    return true;
}

void ParseClassModeConfig(QJsonObject& o, ZUVSDK::ClassConfig& config)
{
    flag(o, "if_authorize", config.if_authorize);
    flag(o, "if_publish_live_stream", config.if_publish_live_stream);
}

void CodecJsonParser(ZUVSDK::CodecConfig& config, const QString& input)
{
    QJsonDocument doc;
    if (!parseObject(input, doc) || !doc.isObject())
        return;
    const QJsonObject o = doc.object();
    integer(o, "vDec", config.vDec);
    integer(o, "vEnc", config.vEnc);
}

void OtherJsonParser(ZUVSDK::OtherConfig& config, const QString& input)
{
    QJsonDocument doc;
    if (!parseObject(input, doc) || !doc.isObject())
        return;
    const QJsonObject o = doc.object();
    const QJsonValue devices = o.value("rawAudioEnabledDevices");
    if (devices.isArray()) {
        for (const QJsonValue& d : devices.toArray()) {
            if (d.isString())
                config.rawAudioEnabledDevices.push_back(d.toString().toStdString());
        }
    }
    flag(o, "AINR", config.AINR);
    flag(o, "AIVAD", config.AIVAD);
}
