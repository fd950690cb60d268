# Runs at install time. Hosts look for one user's plug-ins in ~/.vst3 and ~/.lv2, and for
# everyone's in <prefix>/lib/vst3 and <prefix>/lib/lv2; a per-user install (the default prefix,
# ~/.local) therefore puts the bundles in the user's folders.
if(CMAKE_INSTALL_PREFIX STREQUAL "$ENV{HOME}/.local")
    set(vst3_dir "$ENV{HOME}/.vst3")
    set(lv2_dir "$ENV{HOME}/.lv2")
else()
    set(vst3_dir "${CMAKE_INSTALL_PREFIX}/lib/vst3")
    set(lv2_dir "${CMAKE_INSTALL_PREFIX}/lib/lv2")
endif()

foreach(bundle_and_dir IN ITEMS "${LUSK_VST3_BUNDLE}|${vst3_dir}" "${LUSK_LV2_BUNDLE}|${lv2_dir}")
    string(REPLACE "|" ";" pair "${bundle_and_dir}")
    list(GET pair 0 bundle)
    list(GET pair 1 dir)
    get_filename_component(name "${bundle}" NAME)
    # A bundle left by an older version must not keep files this one no longer has.
    file(REMOVE_RECURSE "$ENV{DESTDIR}${dir}/${name}")
    file(INSTALL "${bundle}" DESTINATION "${dir}" USE_SOURCE_PERMISSIONS)

    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE libraries "$ENV{DESTDIR}${dir}/${name}/*.so")
        foreach(library IN LISTS libraries)
            execute_process(COMMAND strip --strip-unneeded "${library}")
        endforeach()
    endif()
endforeach()
