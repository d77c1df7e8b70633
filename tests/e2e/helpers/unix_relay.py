#!/usr/bin/env python3
"""Relays TCP connections on the loopback to a Unix socket: unix_relay.py SOCKET PORTFILE.
Listens on 127.0.0.1 on a port the system picks and writes it to PORTFILE once listening."""
import asyncio
import sys


async def pipe(reader, writer):
    try:
        while data := await reader.read(65536):
            writer.write(data)
            await writer.drain()
    finally:
        writer.close()


async def main():
    socket_path, port_file = sys.argv[1], sys.argv[2]

    async def serve(reader, writer):
        up_reader, up_writer = await asyncio.open_unix_connection(socket_path)
        await asyncio.gather(pipe(reader, up_writer), pipe(up_reader, writer), return_exceptions=True)

    server = await asyncio.start_server(serve, "127.0.0.1", 0)
    with open(port_file, "w") as f:
        f.write(str(server.sockets[0].getsockname()[1]))
    async with server:
        await server.serve_forever()


asyncio.run(main())
