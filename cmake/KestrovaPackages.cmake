# Stage content packages, built from content/package-src/<stage id>/ into the
# packaged data folder's Android/ folder.
#
# A stage folder may hold a generated.txt naming generated pictures (or
# sounds) to pack with it, one path a line relative to the folder the
# generators of tools/ write (KESTROVA_GENERATED_DIR), e.g. "icons/key.png";
# blank lines and lines starting with '#' are skipped. Such a stage is packed
# from a staging copy of its folder (without generated.txt) with those files
# added under the same paths. See docs/content-generation.md.
#
# kestrova_add_content_packages(<packer>) adds one build step per stage
# folder, run by the executable target <packer> ("pack"), and the target
# kestrova_packages that builds them all. It sets KESTROVA_PACKAGES_DIR (the
# packaged data folder, for the tests) and is called once, from app/.
include_guard(GLOBAL)

function(kestrova_add_content_packages packer)
  set(KESTROVA_PACKAGES_DIR ${PROJECT_BINARY_DIR}/packages CACHE INTERNAL "packaged data folder")
  file(GLOB package_sources LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/package-src/*)
  set(package_outputs)
  foreach(dir IN LISTS package_sources)
    if(IS_DIRECTORY ${dir})
      get_filename_component(stage ${dir} NAME)
      string(TOLOWER ${stage} stage_lower)
      file(GLOB_RECURSE package_files CONFIGURE_DEPENDS ${dir}/*)
      set(output ${KESTROVA_PACKAGES_DIR}/Android/ab_${stage_lower})
      set(pack_from ${dir})
      set(stage_commands)
      set(stage_depends)
      if(EXISTS ${dir}/generated.txt)
        if(NOT TARGET kestrova_generated)
          message(FATAL_ERROR "${dir}/generated.txt: the generators (tools/) are not part of this build")
        endif()
        set(pack_from ${PROJECT_BINARY_DIR}/package-staging/${stage})
        list(APPEND stage_commands
          COMMAND ${CMAKE_COMMAND} -E rm -rf ${pack_from}
          COMMAND ${CMAKE_COMMAND} -E copy_directory ${dir} ${pack_from}
          COMMAND ${CMAKE_COMMAND} -E rm -f ${pack_from}/generated.txt)
        # The list is read here, so editing it has to configure again.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dir}/generated.txt)
        file(STRINGS ${dir}/generated.txt generated_lines)
        foreach(line IN LISTS generated_lines)
          string(STRIP "${line}" name)
          if(name STREQUAL "" OR name MATCHES "^#")
            continue()
          endif()
          if(IS_ABSOLUTE ${name} OR name MATCHES "(^|/)\\.\\.(/|$)")
            message(FATAL_ERROR "${dir}/generated.txt: \"${name}\" is not a path inside the generated folder")
          endif()
          get_filename_component(name_dir ${name} DIRECTORY)
          list(APPEND stage_commands
            COMMAND ${CMAKE_COMMAND} -E make_directory ${pack_from}/${name_dir}
            COMMAND ${CMAKE_COMMAND} -E copy ${KESTROVA_GENERATED_DIR}/${name} ${pack_from}/${name})
        endforeach()
        # The manifests are rewritten whenever the generators run.
        set(stage_depends kestrova_generated ${KESTROVA_GENERATED_DIR}/sounds.txt ${KESTROVA_GENERATED_DIR}/pictures.txt)
      endif()
      add_custom_command(OUTPUT ${output}
        ${stage_commands}
        COMMAND ${packer} pack --from ${pack_from} --stage ${stage} --out ${KESTROVA_PACKAGES_DIR}/Android
        DEPENDS ${packer} ${package_files} ${stage_depends}
        COMMENT "Packing the content of ${stage}")
      list(APPEND package_outputs ${output})
    endif()
  endforeach()
  add_custom_target(kestrova_packages ALL DEPENDS ${package_outputs})
endfunction()
