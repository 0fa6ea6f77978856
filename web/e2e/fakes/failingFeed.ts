// A loopback supplier feed on a bad day: GET /missing.xml answers 404, /broken.xml 500, and
// /stalled.xml sends its head and the first bytes, then nothing until it is closed.

import { createServer, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface FailingFeed {
  url(path: '/missing.xml' | '/broken.xml' | '/stalled.xml'): string;
  close(): Promise<void>;
}

export async function startFailingFeed(): Promise<FailingFeed> {
  const stalled = new Set<ServerResponse>();
  const server: Server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://127.0.0.1').pathname;
    if (path === '/broken.xml') {
      response.writeHead(500, { 'Content-Type': 'text/html' }).end('<h1>Internal Server Error</h1>');
    } else if (path === '/stalled.xml') {
      response.writeHead(200, { 'Content-Type': 'application/xml' });
      response.write('<?xml version="1.0"?><Urunler><Urun>');
      stalled.add(response);
    } else {
      response.writeHead(404, { 'Content-Type': 'text/html' }).end('<h1>Not Found</h1>');
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: (path) => `http://127.0.0.1:${port}${path}`,
    close: () => {
      for (const response of stalled) response.destroy();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}
