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
      # A stage with content/walkthroughs/<stage>.rooms.walk gets its room
      # pictures (for its hint page) drawn by the build: the package is first
      # packed without them, the walkthrough takes a `screenshot` in each room
      # on that package (its pictures written into a copy of the folder), and
      # the copy with the pictures is packed as the stage's package.
      set(rooms_walk ${PROJECT_SOURCE_DIR}/content/walkthroughs/${stage}.rooms.walk)
      if(EXISTS ${rooms_walk})
        set(base_dir ${PROJECT_BINARY_DIR}/package-base)
        set(with_rooms ${PROJECT_BINARY_DIR}/package-rooms/${stage})
        set(room_saves ${PROJECT_BINARY_DIR}/package-rooms-saves/${stage})
        set(base_src ${PROJECT_BINARY_DIR}/package-base-src/${stage})
        # The base package leaves the hint table out: it would name the
        # pictures not drawn yet.
        list(APPEND stage_commands
          COMMAND ${CMAKE_COMMAND} -E rm -rf ${base_src}
          COMMAND ${CMAKE_COMMAND} -E copy_directory ${pack_from} ${base_src}
          COMMAND ${CMAKE_COMMAND} -E rm -f ${base_src}/generated.txt ${base_src}/hints.txt
          COMMAND ${packer} pack --from ${base_src} --stage ${stage} --out ${base_dir}/Android
          COMMAND ${CMAKE_COMMAND} -E rm -rf ${with_rooms} ${room_saves}
          COMMAND ${CMAKE_COMMAND} -E copy_directory ${pack_from} ${with_rooms}
          COMMAND ${CMAKE_COMMAND} -E rm -f ${with_rooms}/generated.txt
          COMMAND ${CMAKE_COMMAND} -E make_directory ${with_rooms}/rooms
          COMMAND ${CMAKE_COMMAND} -E chdir ${with_rooms} ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                  SDL_AUDIODRIVER=dummy $<TARGET_FILE:${packer}> run --content ${PROJECT_SOURCE_DIR}/content
                  --packages ${base_dir} --save ${room_saves} --scene ${stage} --device-language English
                  --script ${rooms_walk} --render)
        set(pack_from ${with_rooms})
        list(APPEND stage_depends ${rooms_walk} ${PROJECT_SOURCE_DIR}/content/scenes/${stage}.scene.json)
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

# The home catalogue's package "ab_home" (read by the home scene): one
# thumbnail per listed stage, "<StageId>.png", drawn by the build from the
# stage's start room with `<runner> run --render --screenshot` (a new game on
# a scratch save, played as content/home/thumbnail.walk says), and the
# generated pictures the home screen shows (paths relative to the generated
# folder, e.g. icons/coin.png), and the pictures of content/home/icons.
# See docs/content-generation.md.
#
# kestrova_add_catalogue_package(<runner> STAGES <stage>... [GENERATED <path>...])
# adds the target kestrova_catalogue; call it after
# kestrova_add_content_packages (the stages are drawn with their packages).
function(kestrova_add_catalogue_package runner)
  cmake_parse_arguments(ARG "" "" "STAGES;GENERATED" ${ARGN})
  set(staging ${PROJECT_BINARY_DIR}/catalogue-staging)
  set(script ${PROJECT_SOURCE_DIR}/content/home/thumbnail.walk)
  set(output ${KESTROVA_PACKAGES_DIR}/Android/ab_home)
  set(commands
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staging})
  set(depends ${runner} ${script})
  foreach(stage IN LISTS ARG_STAGES)
    string(TOLOWER ${stage} stage_lower)
    set(saves ${PROJECT_BINARY_DIR}/catalogue-saves/${stage})
    # A scratch save folder, so the picture never depends on a previous run.
    # Mesa's software threads can upset LeakSanitizer's exit scan (see
    # tests/CMakeLists.txt), so a sanitized runner draws without it.
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${saves}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy
              $<TARGET_FILE:${runner}> run --content ${PROJECT_SOURCE_DIR}/content --packages ${KESTROVA_PACKAGES_DIR}
              --save ${saves} --scene ${stage} --device-language English --script ${script}
              --render --screenshot ${staging}/${stage}.png)
    list(APPEND depends ${PROJECT_SOURCE_DIR}/content/scenes/${stage}.scene.json)
    if(EXISTS ${PROJECT_SOURCE_DIR}/content/package-src/${stage})
      list(APPEND depends ${KESTROVA_PACKAGES_DIR}/Android/ab_${stage_lower})
    endif()
  endforeach()
  foreach(name IN LISTS ARG_GENERATED)
    get_filename_component(file_name ${name} NAME)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${KESTROVA_GENERATED_DIR}/${name} ${staging}/${file_name})
  endforeach()
  if(ARG_GENERATED)
    list(APPEND depends kestrova_generated ${KESTROVA_GENERATED_DIR}/pictures.txt)
  endif()
  # The home scene's own pictures (its menu's), written by scripts/home_scene.py.
  set(home_icons ${PROJECT_SOURCE_DIR}/content/home/icons)
  if(EXISTS ${home_icons})
    file(GLOB home_pictures CONFIGURE_DEPENDS ${home_icons}/*.png)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_directory ${home_icons} ${staging}/icons)
    list(APPEND depends ${home_pictures})
  endif()
  list(APPEND commands COMMAND ${runner} pack --from ${staging} --stage home --out ${KESTROVA_PACKAGES_DIR}/Android)
  add_custom_command(OUTPUT ${output}
    ${commands}
    DEPENDS ${depends}
    COMMENT "Drawing the catalogue's thumbnails and packing them"
    VERBATIM)
  add_custom_target(kestrova_catalogue ALL DEPENDS ${output})
endfunction()

# The share picture "share01.png" of the packaged data folder, in Promotion/
# (Japanese) and Promotion/en/ (English): drawn by the build from <stage>'s
# start room with its promotional panel (the game's name) shown, as
# content/promotion/share.walk plays it on a scratch save, with
# `<runner> run --render --screenshot`.
#
# kestrova_add_share_pictures(<runner> STAGE <stage>) adds the target
# kestrova_share_pictures; call it after kestrova_add_content_packages.
function(kestrova_add_share_pictures runner)
  cmake_parse_arguments(ARG "" "STAGE" "" ${ARGN})
  set(script ${PROJECT_SOURCE_DIR}/content/promotion/share.walk)
  string(TOLOWER ${ARG_STAGE} stage_lower)
  set(outputs)
  foreach(language IN ITEMS Japanese English)
    if(language STREQUAL "English")
      set(folder ${KESTROVA_PACKAGES_DIR}/Promotion/en)
    else()
      set(folder ${KESTROVA_PACKAGES_DIR}/Promotion)
    endif()
    set(saves ${PROJECT_BINARY_DIR}/share-saves/${language})
    set(depends ${runner} ${script} ${PROJECT_SOURCE_DIR}/content/scenes/${ARG_STAGE}.scene.json)
    if(EXISTS ${PROJECT_SOURCE_DIR}/content/package-src/${ARG_STAGE})
      list(APPEND depends ${KESTROVA_PACKAGES_DIR}/Android/ab_${stage_lower})
    endif()
    # As for the thumbnails: a scratch save, and no leak scan under Mesa.
    add_custom_command(OUTPUT ${folder}/share01.png
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${saves}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy
              $<TARGET_FILE:${runner}> run --content ${PROJECT_SOURCE_DIR}/content --packages ${KESTROVA_PACKAGES_DIR}
              --save ${saves} --scene ${ARG_STAGE} --device-language ${language} --script ${script}
              --render --screenshot ${folder}/share01.png
      DEPENDS ${depends}
      COMMENT "Drawing the share picture in ${language}"
      VERBATIM)
    list(APPEND outputs ${folder}/share01.png)
  endforeach()
  add_custom_target(kestrova_share_pictures ALL DEPENDS ${outputs})
endfunction()
