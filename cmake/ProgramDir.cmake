# Copies the delivered files beside the executable. An existing Mercanta.mdb is
# the user's data and is left alone.
if(NOT EXISTS ${APP}/Mercanta.mdb)
  file(COPY_FILE ${DB} ${APP}/Mercanta.mdb)
endif()
file(COPY ${RES}/TIPOFDAY.TXT DESTINATION ${APP})
file(MAKE_DIRECTORY ${APP}/Reports)
if(EXISTS ${RES}/Reports)
  file(COPY ${RES}/Reports/ DESTINATION ${APP}/Reports)
endif()
if(EXISTS ${RES}/Help)
  file(COPY ${RES}/Help/ DESTINATION ${APP}/Help)
endif()
