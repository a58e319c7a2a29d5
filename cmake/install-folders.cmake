# Run by the install before it puts anything in place: makes each folder it puts files in that
# is not there yet, 0755 whatever the umask (as Debian's packages have them, and so that every
# user may read what is installed), and notes it in dinggou_made_folders, deepest first, for the
# manifest: the README's removal line takes them away once they are empty. A folder that an
# earlier install's manifest lists counts as made (an install over an install). In the
# package's staging, every folder is the package's: cpack's own are made 0755 too.
#   dinggou_folders: the folders, under the prefix; dinggou_manifest: the manifest's path
set(staging "$ENV{DINGGOU_PACKAGE_STAGING}")
set(earlier "")
if(EXISTS "${dinggou_manifest}" AND NOT staging)
  file(STRINGS "${dinggou_manifest}" earlier)
endif()
set(made "")
foreach(folder IN LISTS dinggou_folders)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  # From the top down, so that a parent comes before the folders in it.
  string(REGEX REPLACE "/+" "/" folder "${folder}")
  string(REGEX REPLACE "^/|/$" "" folder "${folder}")
  string(REPLACE "/" ";" parts "${folder}")
  set(path "")
  foreach(part IN LISTS parts)
    set(path "${path}/${part}")
    list(FIND earlier "${path}" listed)
    if(NOT EXISTS "$ENV{DESTDIR}${path}" OR staging)
      file(MAKE_DIRECTORY "$ENV{DESTDIR}${path}")
      file(CHMOD "$ENV{DESTDIR}${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      list(APPEND made "${path}")
    elseif(listed GREATER -1)
      list(APPEND made "${path}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES made)
list(REVERSE made)
set(dinggou_made_folders ${made})
