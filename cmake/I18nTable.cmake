# The interface's compiled-in French translations, generated at build time
# from the reviewed table src/ui/i18n/fr.json by tools/i18n/i18n_gen (which
# refuses empty, repeated or malformed rows). Included from src/CMakeLists.txt
# after pm_ui.

add_executable(pm_i18n_gen ${PROJECT_SOURCE_DIR}/tools/i18n/i18n_gen.cpp)
target_include_directories(pm_i18n_gen PRIVATE ${PM_SRC_DIR})
target_compile_options(pm_i18n_gen PRIVATE ${PM_WARNINGS})
target_link_libraries(pm_i18n_gen PRIVATE pm_base)

set(PM_I18N_TABLE ${PM_SRC_DIR}/ui/i18n/fr.json)
set(PM_I18N_OUT ${CMAKE_CURRENT_BINARY_DIR}/generated/i18n_table.cpp)
add_custom_command(
  OUTPUT ${PM_I18N_OUT}
  COMMAND pm_i18n_gen ${PM_I18N_TABLE} ${PM_I18N_OUT}
  DEPENDS pm_i18n_gen ${PM_I18N_TABLE}
  COMMENT "Generating the compiled-in French translations"
  VERBATIM)
target_sources(pm_ui PRIVATE ${PM_I18N_OUT})
