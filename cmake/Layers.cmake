# The layers of libmivet and which file belongs to which: the one map.
#
# Lowest first. A file may include the headers of its own layer and of the
# layers before it, nothing above: each layer is compiled against include
# trees holding only those headers, so a wrong-way include does not compile.
#
#   platform   the engine and Android stand-ins (platform/engine, platform/android)
#   framework  zephra/base
#   services   game state, records, JSON, diagnostic log, databases and settings,
#              ini files and layout tables, message table, sound player, battle
#              rules, resume files, the shared utilities
#   routes     the navigation unit's declarations (its definitions sit with the screens)
#   widgets    buttons and menu items, labels, fades and single-axis actions, the
#              dimming layer, layout display, the popups and the ask window
#   client     the game-server client, the resource catalogue, owned cards
#   kit        animations and their slot table, timelines, tutorial overlay,
#              counters, sprite helpers, sprite buttons, the download layer
#   screens    the scenes, the start scene, the application delegate, the
#              library's entry points, the navigation unit's definitions
#
# A rule names a folder (every file below it), a file, or a class (its .h
# and .cpp). The most specific rule decides: a file or class over a folder,
# a deeper folder over a shallower one. A file no rule covers stops the
# configuration, so every new folder gets a decision here.
set(MIVET_LAYERS platform framework services routes widgets client kit screens)

set(MIVET_LAYER_RULES
  # ---- folders
  platform   platform/engine
  platform   platform/android
  framework  zephra
  services   Classes/Common
  services   Classes/General
  services   Classes/Manager
  services   Classes/Battle
  client     Classes/Http
  client     Classes/Resources
  kit        Classes/Animation
  kit        Classes/Graphic
  kit        Classes/Widgets
  screens    Classes/Scene
  screens    Classes/Quest
  # ---- files and classes that differ from their folder
  services   Classes/Http/HttpRequestHeaders      # the client's headers and origin rule, also for the master check and the popups
  routes     Classes/Scene/SceneRoutes.h
  widgets    Classes/Common/DarkLayer
  widgets    Classes/Common/OrderTableDisplay
  widgets    Classes/Common/UtilFuncPopup.cpp    # UtilFunc's popup half; its declarations are services
  widgets    Classes/Widgets/ColorLabelTTF
  widgets    Classes/Widgets/DragMenu
  widgets    Classes/Widgets/FadeLayer
  widgets    Classes/Widgets/FairyNameLabel
  widgets    Classes/Widgets/MenuEx
  widgets    Classes/Widgets/MenuItemEx
  widgets    Classes/Widgets/MenuItemImageEx
  widgets    Classes/Widgets/MenuItemLabelEx
  widgets    Classes/Widgets/MenuItemSpriteEx
  widgets    Classes/Widgets/MoveToX
  widgets    Classes/Widgets/MoveToY
  widgets    Classes/Widgets/RadioMenu
  widgets    Classes/Widgets/ScaleToX
  widgets    Classes/Widgets/ScaleToY
  widgets    Classes/Widgets/TimeLabel
  widgets    Classes/Widgets/UserDataColor
  widgets    Classes/Widgets/WidgetSound
  client     Classes/Common/DBEventRecheiver     # the owned cards request (AppDatabase::Get_HttpCardData)
  kit        Classes/Resources/ResourcesDownloadLayer
  kit        Classes/Resources/ResourceCheckView   # shows the busy animation and runs a download layer
  client     Classes/Common/MivetNotificationContext  # its upload is a request of the client's
  client     Classes/Common/MivetUpdateContext     # hands the shell's answer over through the client's poster
  kit        Classes/Battle/r4BattleHPBar        # the battle's gauges: animation players and counters
  kit        Classes/Battle/r4BattlePvPMenu      # the arena pre-battle panel: sprite buttons
  kit        Classes/Battle/r4BattlePvPMenuPages.cpp  # its build: layout, pages, labels, card pictures
  screens    Classes/Battle/r4BattleSkillWindow  # the skill window: the battle scene's buttons and tutorial
  screens    Classes/Battle/r4BattleDebug        # the developer menu: works on the battle scene itself
  screens    Classes/Common/PlaceholderScene.h
  screens    Classes/Common/StartScene
  screens    Classes/Common/StartSceneRules   # the start scene's decisions: they read the kit's tables
  screens    Classes/AppDelegate
  screens    Classes/main.cpp
)

# Where root-relative include paths start: "engine/Node.h",
# "android/Log.h", "Common/gameData.h", "zephra/base/...".
set(MIVET_INCLUDE_ROOTS platform/engine platform/android Classes .)

# ---------------------------------------------------------------------------
# mivet_assign_layers(): sets MIVET_LAYER_<layer>_SOURCES and
# MIVET_LAYER_<layer>_HEADERS (absolute paths) for every layer, and
# MIVET_LAYER_<layer>_TREE, the folder of that layer's include tree.
function(mivet_assign_layers)
  set(src ${CMAKE_SOURCE_DIR})
  file(GLOB_RECURSE files RELATIVE ${src} CONFIGURE_DEPENDS
    ${src}/platform/*.h ${src}/platform/*.cpp
    ${src}/zephra/*.h ${src}/zephra/*.cpp
    ${src}/Classes/*.h ${src}/Classes/*.cpp)

  # Rules into exact files and folders.
  set(folders "")
  list(LENGTH MIVET_LAYER_RULES n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET MIVET_LAYER_RULES ${i} layer)
    list(GET MIVET_LAYER_RULES ${j} path)
    if(NOT layer IN_LIST MIVET_LAYERS)
      message(FATAL_ERROR "layer map: unknown layer '${layer}' for ${path}")
    endif()
    if(IS_DIRECTORY ${src}/${path})
      list(APPEND folders "${path}")
      string(MAKE_C_IDENTIFIER "${path}" key)
      set(folder_${key} ${layer})
    elseif(EXISTS ${src}/${path})
      string(MAKE_C_IDENTIFIER "${path}" key)
      set(file_${key} ${layer})
    else()
      set(found FALSE)
      foreach(ext .h .cpp)
        if(EXISTS ${src}/${path}${ext})
          string(MAKE_C_IDENTIFIER "${path}${ext}" key)
          set(file_${key} ${layer})
          set(found TRUE)
        endif()
      endforeach()
      if(NOT found)
        message(FATAL_ERROR "layer map: ${path} is no folder, file or class")
      endif()
    endif()
  endforeach()

  foreach(layer ${MIVET_LAYERS})
    set(sources_${layer} "")
    set(headers_${layer} "")
  endforeach()

  foreach(f ${files})
    string(MAKE_C_IDENTIFIER "${f}" key)
    if(DEFINED file_${key})
      set(layer ${file_${key}})
    else()
      set(layer "")
      set(best -1)
      foreach(folder ${folders})
        string(LENGTH "${folder}/" len)
        string(SUBSTRING "${f}" 0 ${len} head)
        if(head STREQUAL "${folder}/" AND len GREATER best)
          string(MAKE_C_IDENTIFIER "${folder}" fkey)
          set(layer ${folder_${fkey}})
          set(best ${len})
        endif()
      endforeach()
      if(NOT layer)
        message(FATAL_ERROR "layer map: no layer for ${f} (add a rule in cmake/Layers.cmake)")
      endif()
    endif()
    if(f MATCHES "\\.cpp$")
      list(APPEND sources_${layer} ${src}/${f})
    else()
      list(APPEND headers_${layer} ${f})
    endif()
  endforeach()

  # One include tree per layer: links to its headers under their
  # root-relative paths. Made again at every configuration, so a header
  # that moved or went leaves no link behind.
  set(trees ${CMAKE_BINARY_DIR}/layers/include)
  file(REMOVE_RECURSE ${trees})
  foreach(layer ${MIVET_LAYERS})
    set(tree ${trees}/${layer})
    file(MAKE_DIRECTORY ${tree})
    set(relative "")
    foreach(h ${headers_${layer}})
      set(rel "")
      foreach(root ${MIVET_INCLUDE_ROOTS})
        if(root STREQUAL ".")
          set(rel ${h})
          break()
        endif()
        string(LENGTH "${root}/" len)
        string(SUBSTRING "${h}" 0 ${len} head)
        if(head STREQUAL "${root}/")
          string(SUBSTRING "${h}" ${len} -1 rel)
          break()
        endif()
      endforeach()
      get_filename_component(dir ${tree}/${rel} DIRECTORY)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK ${src}/${h} ${tree}/${rel} SYMBOLIC)
      list(APPEND relative ${rel})
    endforeach()
    set(MIVET_LAYER_${layer}_SOURCES ${sources_${layer}} PARENT_SCOPE)
    set(MIVET_LAYER_${layer}_HEADERS ${relative} PARENT_SCOPE)
    set(MIVET_LAYER_${layer}_TREE ${tree} PARENT_SCOPE)
  endforeach()
endfunction()
