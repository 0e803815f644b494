# The resource files of the package, as entries for pellax_add_resources:
#   PELLAX_GLYPH_RESOURCES    the 27 button glyphs (prefix EN2, DI2, CL2)
#   PELLAX_PACKAGE_RESOURCES  the palette bitmap and the application icon
# The files are drawn by tools/glyphgen (`ninja glyphs` redraws them).
set(PELLAX_GLYPH_RESOURCES "")
foreach(pellax_button IN ITEMS MPPLAY MPPAUSE MPSTOP MPNEXT MPPREV MPSTEP MPBACK MPRECORD MPEJECT)
  foreach(pellax_prefix IN ITEMS EN2 DI2 CL2)
    list(APPEND PELLAX_GLYPH_RESOURCES
      "${pellax_prefix}_${pellax_button}=BITMAP:${CMAKE_CURRENT_LIST_DIR}/${pellax_prefix}_${pellax_button}.bmp")
  endforeach()
endforeach()
unset(pellax_button)
unset(pellax_prefix)

set(PELLAX_PACKAGE_RESOURCES
  "TKORVELMEDIAPLAYER=BITMAP:${CMAKE_CURRENT_LIST_DIR}/TKORVELMEDIAPLAYER.bmp"
  "MAINICON=ICON:${CMAKE_CURRENT_LIST_DIR}/MAINICON.ico")
