# Run by cpack once it has made the .deb: the modes its archive gives the package's three members
# (debian-binary, control.tar.gz, data.tar.gz) are those of the files it wrote them from, which
# the builder's umask decides. Here they become 0644, as dpkg-deb writes them, so that the
# package is the same bytes under any umask.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  file(SIZE "${deb}" size)
  # After "!<arch>\n", each member has a header of 60 bytes, its mode at 40, its size at 48.
  set(at 8)
  while(at LESS size)
    file(READ "${deb}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    if(NOT mode MATCHES "^100[0-7][0-7][0-7]  $" OR NOT length MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no member header at byte ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND sh -c "printf 100644 | dd of=\"$0\" bs=1 seek=$1 conv=notrunc status=none"
                            "${deb}" ${mode_at} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${deb}: the mode of the member at byte ${at} could not be set")
    endif()
    math(EXPR at "${at} + 60 + ${length} + ${length} % 2")
  endwhile()
endforeach()
