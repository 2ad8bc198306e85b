# Writes the web build's index.html into the site folder, with the byte sizes of the script
# and the module filled in (the page's progress bar uses them when a server sends no length).
# Run as: cmake -DTEMPLATE=index.html -DSITE=<folder> -DNAME=egg-boutique-web -P write_page.cmake
foreach(var TEMPLATE SITE NAME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "write_page.cmake needs -D${var}=...")
  endif()
endforeach()
file(SIZE "${SITE}/${NAME}.js" EGG_WEB_JS_BYTES)
file(SIZE "${SITE}/${NAME}.wasm" EGG_WEB_WASM_BYTES)
set(EGG_WEB_NAME "${NAME}")
configure_file("${TEMPLATE}" "${SITE}/index.html" @ONLY NEWLINE_STYLE UNIX)
