# Bundle resources: deployment settings, configuration files, style resources and translations,
# copied into the build tree's Resources/ and the application folders' config/, and installed.
set(res ${ZUV_SOURCE_DIR}/resources)
set(outputs)

function(zuv_copy_resource src dst)
    add_custom_command(OUTPUT ${dst} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${dst}
                       DEPENDS ${src} VERBATIM)
    set(outputs ${outputs} ${dst} PARENT_SCOPE)
endfunction()

zuv_copy_resource(${res}/AppSettings.ini ${ZUV_RESOURCES_DIR}/AppSettings.ini)
# The classroom tools' portals, read beside the program (not beside the tests: they write their own).
zuv_copy_resource(${res}/MeetConfig.ini ${ZUV_BIN_DIR}/MeetConfig.ini)
zuv_copy_resource(${res}/skins/0.jpg ${ZUV_RESOURCES_DIR}/skins/0.jpg)
zuv_copy_resource(${res}/styles/app.ico ${ZUV_RESOURCES_DIR}/styles/app.ico)
zuv_copy_resource(${res}/styles/app.png ${ZUV_RESOURCES_DIR}/styles/app.png)
zuv_copy_resource(${res}/Plugins/Config.json ${ZUV_RESOURCES_DIR}/Plugins/Config.json)
# The speaker test's chime and the join and leave tones, played by file name
# (tools/sounds/make_sounds.py writes them).
foreach(ring yom join leave)
    zuv_copy_resource(${res}/ring/${ring}.wav ${ZUV_RESOURCES_DIR}/ring/${ring}.wav)
endforeach()
# Pictures the code loads by file name (tools/pictures/make_pictures.py draws them).
foreach(folder images premeetingimages)
    file(GLOB pictures CONFIGURE_DEPENDS ${res}/${folder}/*)
    foreach(p ${pictures})
        get_filename_component(n ${p} NAME)
        zuv_copy_resource(${p} ${ZUV_RESOURCES_DIR}/${folder}/${n})
    endforeach()
endforeach()
# The application folder's config/ and Version.dat, for the program and for the tests.
foreach(appdir ${ZUV_BIN_DIR} ${ZUV_TESTBIN_DIR})
    zuv_copy_resource(${res}/config/setting.json ${appdir}/config/setting.json)
    zuv_copy_resource(${res}/config/net_server_conf_for_zrtc.json ${appdir}/config/net_server_conf_for_zrtc.json)
    zuv_copy_resource(${res}/Version.dat ${appdir}/Version.dat)
endforeach()

# Style resources: every sheet in a folder goes into one binary resource at ":/qss/".
function(zuv_qss_rcc folder name)
    file(GLOB sheets CONFIGURE_DEPENDS ${folder}/*.qss)
    set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${name}.qrc)
    set(qrc_text "<RCC>\n  <qresource prefix=\"/qss\">\n")
    foreach(f ${sheets})
        get_filename_component(n ${f} NAME)
        string(APPEND qrc_text "    <file alias=\"${n}\">${f}</file>\n")
    endforeach()
    string(APPEND qrc_text "  </qresource>\n</RCC>\n")
    file(GENERATE OUTPUT ${qrc} CONTENT "${qrc_text}")
    set(rcc ${ZUV_RESOURCES_DIR}/styles/${name}.rcc)
    add_custom_command(OUTPUT ${rcc}
        COMMAND Qt6::rcc --binary -o ${rcc} ${qrc}
        DEPENDS ${sheets} ${qrc} VERBATIM)
    set(outputs ${outputs} ${rcc} PARENT_SCOPE)
endfunction()
zuv_qss_rcc(${res}/qss default)
zuv_qss_rcc(${res}/chatqss ChatPlugin)

# Translations.
foreach(name zuvappsdk_en_US zuvappsdk_zh_CN ui_en_us ui_zh_cn qt_zh_CN qtbase_zh_CN main_en_US main_zh_CN)
    set(qm ${ZUV_RESOURCES_DIR}/translations/${name}.qm)
    add_custom_command(OUTPUT ${qm}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ZUV_RESOURCES_DIR}/translations
        COMMAND Qt6::lrelease -silent ${res}/translations/${name}.ts -qm ${qm}
        DEPENDS ${res}/translations/${name}.ts VERBATIM)
    list(APPEND outputs ${qm})
endforeach()

add_custom_target(zuv_resources ALL DEPENDS ${outputs})

install(FILES ${res}/AppSettings.ini DESTINATION ${ZUV_INSTALL_RESOURCES})
install(FILES ${res}/skins/0.jpg DESTINATION ${ZUV_INSTALL_RESOURCES}/skins)
install(FILES ${res}/styles/app.ico ${res}/styles/app.png ${ZUV_RESOURCES_DIR}/styles/default.rcc
              ${ZUV_RESOURCES_DIR}/styles/ChatPlugin.rcc DESTINATION ${ZUV_INSTALL_RESOURCES}/styles)
install(FILES ${res}/Plugins/Config.json DESTINATION ${ZUV_INSTALL_RESOURCES}/Plugins)
install(FILES ${res}/ring/yom.wav ${res}/ring/join.wav ${res}/ring/leave.wav DESTINATION ${ZUV_INSTALL_RESOURCES}/ring)
install(DIRECTORY ${ZUV_RESOURCES_DIR}/translations/ DESTINATION ${ZUV_INSTALL_RESOURCES}/translations
        FILES_MATCHING PATTERN "*.qm")
install(FILES ${res}/config/setting.json ${res}/config/net_server_conf_for_zrtc.json
        DESTINATION ${CMAKE_INSTALL_BINDIR}/config)
install(FILES ${res}/Version.dat ${res}/MeetConfig.ini DESTINATION ${CMAKE_INSTALL_BINDIR})
