function(tavik_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Werror
        -Wshadow-uncaptured-local -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
        -Wimplicit-fallthrough -Wno-gnu-zero-variadic-macro-arguments)
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_KEYWORDS)
endfunction()
