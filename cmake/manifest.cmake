# brivane_embed_manifest(TARGET MANIFEST): the application manifest Windows reads from
# the program's resources before it starts it. MSVC's linker writes a manifest of its
# own and merges the given file into it; MinGW's links it as resource 1 of type 24
# (RT_MANIFEST), language neutral. The manifest's @BRIVANE_VERSION_QUAD@ becomes the
# project's version.
function(brivane_embed_manifest target source)
    if(NOT WIN32)
        return()
    endif()
    set(manifest "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
    configure_file("${source}" "${manifest}" @ONLY)
    if(MSVC)
        target_sources(${target} PRIVATE ${manifest})
        return()
    endif()
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}-manifest.rc")
    file(CONFIGURE OUTPUT "${rc}" CONTENT "LANGUAGE 0, 0\n1 24 \"${manifest}\"\n" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
    set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${manifest}")
endfunction()
