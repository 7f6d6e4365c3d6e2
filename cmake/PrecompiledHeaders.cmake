# Precompiled headers: the Qt headers that most files include are compiled once and reused by
# every target that can use them. A precompiled header only serves compilations with the same
# code-generation flags (the libraries and the programs alike are position-independent here)
# and the same definitions of the macros its headers read, and it needs the include folders of
# its headers. So there are two: one for the libraries that use only Qt Core, one for the
# libraries with widgets and the test programs. Qt Test's headers stay out: they read
# QT_TESTCASE_BUILDDIR, which Qt defines differently for the tests of each folder.

set(ONDREL_PCH_CORE
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QPointer>
  <QString> <QStringList> <QTemporaryDir> <QTimer> <QUrl> <QVariant> <functional> <memory> <optional>)
set(ONDREL_PCH_WIDGETS ${ONDREL_PCH_CORE}
  <QAction> <QApplication> <QDialog> <QKeyEvent> <QLabel> <QLineEdit> <QMainWindow> <QMenu>
  <QPainter> <QPushButton> <QToolBar> <QVBoxLayout> <QWidget>)

# The targets that compile the headers; every other target reuses one of them.
add_library(ondrel_pch_core STATIC ${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cpp)
target_link_libraries(ondrel_pch_core PRIVATE Qt6::Core)
target_precompile_headers(ondrel_pch_core PRIVATE ${ONDREL_PCH_CORE})
add_library(ondrel_pch_widgets STATIC ${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cpp)
target_link_libraries(ondrel_pch_widgets PRIVATE Qt6::Widgets)
target_precompile_headers(ondrel_pch_widgets PRIVATE ${ONDREL_PCH_WIDGETS})

# Whether a target compiles against Qt Widgets: linked to it directly, or through the public
# side of what it links.
function(_ondrel_uses_widgets target result)
  set(pending ${target})
  set(seen)
  set(found FALSE)
  while(pending AND NOT found)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    set(next)
    get_target_property(type ${current} TYPE)
    if(current STREQUAL target AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND next ${direct})
      endif()
    endif()
    get_target_property(public ${current} INTERFACE_LINK_LIBRARIES)
    if(public)
      list(APPEND next ${public})
    endif()
    foreach(item ${next})
      if(item MATCHES "^\\$<LINK_ONLY:" OR NOT TARGET ${item})
        continue()  # a private dependency of a static library gives no headers
      endif()
      if(item STREQUAL "Qt6::Widgets" OR item STREQUAL "Qt::Widgets")
        set(found TRUE)
      endif()
      list(APPEND pending ${item})
    endforeach()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

function(_ondrel_targets_of directory result)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    _ondrel_targets_of(${subdirectory} below)
    list(APPEND targets ${below})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

# Gives the libraries (of the program and of the tests) and the test programs their
# precompiled headers.
function(ondrel_use_precompiled_headers)
  set(targets)
  set(directories src)
  # The tests' folder is only there to read when the build takes it in (not in the fuzz build).
  if(ONDREL_BUILD_TESTS)
    list(APPEND directories tests)
  endif()
  foreach(directory ${directories})
    if(EXISTS ${PROJECT_SOURCE_DIR}/${directory}/CMakeLists.txt)
      _ondrel_targets_of(${PROJECT_SOURCE_DIR}/${directory} found)
      list(APPEND targets ${found})
    endif()
  endforeach()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(type STREQUAL "STATIC_LIBRARY" AND target MATCHES "^ondrel_")
      _ondrel_uses_widgets(${target} widgets)
      if(widgets)
        target_precompile_headers(${target} REUSE_FROM ondrel_pch_widgets)
      else()
        target_precompile_headers(${target} REUSE_FROM ondrel_pch_core)
      endif()
    elseif(type STREQUAL "EXECUTABLE" AND "ondrel_test_support" IN_LIST links)
      # A test program: it links the fixtures, which bring Widgets.
      target_precompile_headers(${target} REUSE_FROM ondrel_pch_widgets)
    endif()
  endforeach()
endfunction()
