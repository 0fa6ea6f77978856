// A loopback fake of the central service's version endpoint, GET /app/version.

import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface FakeCentralService {
  baseUrl: string;
  /** The envelope the next requests are answered with. */
  answer: unknown;
  /** The query texts of the requests seen. */
  queries: string[];
  close(): Promise<void>;
}

export async function startCentralService(answer: unknown): Promise<FakeCentralService> {
  const fake: Partial<FakeCentralService> & { answer: unknown; queries: string[] } = { answer, queries: [] };
  const server: Server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    if (request.method !== 'GET' || url.pathname !== '/app/version') {
      response.writeHead(404).end();
      return;
    }
    fake.queries.push(url.search);
    response.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(fake.answer));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  fake.baseUrl = `http://127.0.0.1:${port}`;
  fake.close = () => new Promise((resolve) => server.close(() => resolve()));
  return fake as FakeCentralService;
}
