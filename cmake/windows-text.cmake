# Writes IN to OUT as Windows text: UTF-8 with a byte order mark, lines ended by CR LF, so that
# Notepad shows it as it is.
#   cmake -DIN=... -DOUT=... -P cmake/windows-text.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE "${OUT}" "${byte_order_mark}${text}")
