# What the Windows platform files need from the build: the system's libraries for the
# command line, the console, the windows and the shell are those MinGW links by default; the
# sockets of serve's local server (Asio) need Winsock's two.
target_link_libraries(compattatore_core PUBLIC ws2_32 mswsock)
