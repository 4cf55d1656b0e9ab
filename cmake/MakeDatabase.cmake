# Builds a database file from the schema and the category rows; writes to a
# temporary name first so that a failed run leaves no half-made file.
file(REMOVE ${OUT}.tmp)
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(READ ${SCHEMA} schema)
file(READ ${SEED} seed)
file(WRITE ${OUT}.sql "PRAGMA foreign_keys=ON;\nBEGIN;\n${schema}\n${seed}\nCOMMIT;\nPRAGMA journal_mode=WAL;\n")
execute_process(COMMAND ${SQLITE3} -bail ${OUT}.tmp INPUT_FILE ${OUT}.sql
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "Could not create the database: ${err}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
file(REMOVE ${OUT}.sql)
