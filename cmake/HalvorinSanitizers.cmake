# HALVORIN_SANITIZE selects a sanitizer build: "address" (ASan + UBSan) or "thread".
set(HALVORIN_SANITIZE "" CACHE STRING "Sanitizer build: address or thread")

if(HALVORIN_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(HALVORIN_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT HALVORIN_SANITIZE STREQUAL "")
    message(FATAL_ERROR "HALVORIN_SANITIZE must be empty, address or thread")
endif()
