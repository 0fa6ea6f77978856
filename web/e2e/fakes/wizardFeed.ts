// A loopback supplier feed: GET /feed.xml answers the XML text given, GET /img/* a tiny
// PNG. The feed can be replaced between requests.

import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface FakeXmlFeed {
  baseUrl: string;
  feedUrl: string;
  /** The XML text the next requests are answered with. */
  xml: string;
  /** The paths of the requests seen. */
  requests: string[];
  close(): Promise<void>;
}

const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==',
  'base64',
);

export async function startXmlFeed(xml: (baseUrl: string) => string): Promise<FakeXmlFeed> {
  const fake: Partial<FakeXmlFeed> & { requests: string[] } = { requests: [] };
  const server: Server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    fake.requests.push(url.pathname);
    if (request.method === 'GET' && url.pathname === '/feed.xml') {
      response.writeHead(200, { 'Content-Type': 'application/xml; charset=utf-8' }).end(fake.xml);
    } else if (request.method === 'GET' && url.pathname.startsWith('/img/')) {
      response.writeHead(200, { 'Content-Type': 'image/png' }).end(PNG);
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  fake.baseUrl = `http://127.0.0.1:${port}`;
  fake.feedUrl = `${fake.baseUrl}/feed.xml`;
  fake.xml = xml(fake.baseUrl);
  fake.close = () =>
    new Promise((resolve) => {
      server.closeAllConnections();
      server.close(() => resolve());
    });
  return fake as FakeXmlFeed;
}
