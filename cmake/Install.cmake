# `cmake --install` and the Debian package. Without --prefix everything goes to the user's own
# folders (programs in ~/.local/bin, plug-ins in ~/.vst3 and ~/.lv2); with --prefix /usr (as in
# the package) to the system's.
include(GNUInstallDirs)

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Where to install" FORCE)
endif()

install(TARGETS lusk-eq-render lusk-eq-snapshot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS "$<TARGET_FILE:LuskEqRovedi_Standalone>" DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME lusk-eq-rovedi)
install(FILES resources/lusk-eq-rovedi.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY resources/presets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lusk-eq-rovedi/presets FILES_MATCHING PATTERN "*.wrenpreset")
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lusk-eq-rovedi RENAME copyright)

get_target_property(LUSK_VST3_BUNDLE LuskEqRovedi_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(LUSK_LV2_BUNDLE LuskEqRovedi_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
install(CODE "set(LUSK_VST3_BUNDLE [[${LUSK_VST3_BUNDLE}]])\nset(LUSK_LV2_BUNDLE [[${LUSK_LV2_BUNDLE}]])")
install(SCRIPT cmake/InstallPlugins.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lusk-eq-rovedi)
set(CPACK_PACKAGE_VENDOR LUSK)
set(CPACK_PACKAGE_CONTACT "LUSK <plugins@lusk.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "121-band musical equalizer: VST3 and LV2 plug-ins, standalone application, renderer")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://lusk.example")
include(CPack)
