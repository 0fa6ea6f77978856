// A loopback supplier feed: GET /feed.xml answers the current body as XML.

import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface FakeXmlFeed {
  url: string;
  /** The XML the next requests are answered with. */
  body: string;
  close(): Promise<void>;
}

export async function startXmlFeed(body: string): Promise<FakeXmlFeed> {
  const fake: Partial<FakeXmlFeed> & { body: string } = { body };
  const server: Server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    if (request.method !== 'GET' || url.pathname !== '/feed.xml') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'application/xml; charset=utf-8' }).end(fake.body);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  fake.url = `http://127.0.0.1:${port}/feed.xml`;
  fake.close = () => new Promise((resolve) => server.close(() => resolve()));
  return fake as FakeXmlFeed;
}

/** A feed of products with a code, a name, a price and a stock each. */
export function productFeed(products: { code: string; name: string; price: string; stock: number }[]): string {
  const items = products
    .map(
      (p) =>
        `<Urun><UrunKodu>${p.code}</UrunKodu><UrunAdi>${p.name}</UrunAdi><Fiyat>${p.price}</Fiyat><Stok>${p.stock}</Stok></Urun>`,
    )
    .join('');
  return `<?xml version="1.0" encoding="UTF-8"?><Urunler>${items}</Urunler>`;
}
