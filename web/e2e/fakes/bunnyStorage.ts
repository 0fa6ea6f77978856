// A loopback fake of the Bunny Storage upload API: PUT /{storageZone}/{path} with the
// header AccessKey and the file as the body, answered 201 {"HttpCode":201,"Message":
// "File uploaded."}.

import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface StoredUpload {
  path: string;
  accessKey: string | undefined;
  contentType: string | undefined;
  body: Buffer;
}

export interface FakeBunnyStorage {
  baseUrl: string;
  uploads: StoredUpload[];
  close(): Promise<void>;
}

export async function startBunnyStorage(): Promise<FakeBunnyStorage> {
  const uploads: StoredUpload[] = [];
  const server: Server = createServer((request, response) => {
    if (request.method !== 'PUT') {
      response.writeHead(405).end();
      return;
    }
    const chunks: Buffer[] = [];
    request.on('data', (chunk: Buffer) => chunks.push(chunk));
    request.on('end', () => {
      uploads.push({
        path: request.url ?? '',
        accessKey: request.headers['accesskey'] as string | undefined,
        contentType: request.headers['content-type'],
        body: Buffer.concat(chunks),
      });
      response
        .writeHead(201, { 'Content-Type': 'application/json' })
        .end(JSON.stringify({ HttpCode: 201, Message: 'File uploaded.' }));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    baseUrl: `http://127.0.0.1:${port}`,
    uploads,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
