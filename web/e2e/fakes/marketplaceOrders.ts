// A loopback marketplace with a plain JSON order API: GET /orders answers the current
// orders under "orders" (dates as texts or epoch milliseconds), after an optional pause,
// and counts the reads; POST
// /orders/invoice-link keeps each invoice link body it is sent.

import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface FakeOrderLine {
  productName: string;
  quantity: number;
  price: number;
  barcode?: string;
  sku?: string;
}

export interface FakeOrder {
  id: string;
  orderNumber?: string;
  buyerName?: string;
  shippingAddress?: string;
  /** A date text, or epoch milliseconds as many marketplaces send it. */
  orderDate?: string | number;
  totalPrice?: number;
  items: FakeOrderLine[];
}

export interface FakeOrderMarketplace {
  /** The base URL an account's settings point at. */
  baseUrl: string;
  orders: FakeOrder[];
  /** Milliseconds waited before each answer. */
  delayMs: number;
  reads: number;
  /** The invoice link bodies received, in order. */
  invoiceLinks: Record<string, unknown>[];
  close(): Promise<void>;
}

export async function startOrderMarketplace(orders: FakeOrder[]): Promise<FakeOrderMarketplace> {
  const fake: Partial<FakeOrderMarketplace> &
    Pick<FakeOrderMarketplace, 'orders' | 'delayMs' | 'reads' | 'invoiceLinks'> = {
    orders,
    delayMs: 0,
    reads: 0,
    invoiceLinks: [],
  };
  const server: Server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    if (request.method === 'POST' && url.pathname === '/orders/invoice-link') {
      const chunks: Buffer[] = [];
      request.on('data', (chunk: Buffer) => chunks.push(chunk));
      request.on('end', () => {
        fake.invoiceLinks.push(JSON.parse(Buffer.concat(chunks).toString('utf8')) as Record<string, unknown>);
        response.writeHead(200, { 'Content-Type': 'application/json' }).end('{"status":"ok"}');
      });
      return;
    }
    if (request.method !== 'GET' || url.pathname !== '/orders') {
      response.writeHead(404, { 'Content-Type': 'application/json' }).end('{"message":"not found"}');
      return;
    }
    fake.reads += 1;
    setTimeout(() => {
      response.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify({ orders: fake.orders }));
    }, fake.delayMs);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  fake.baseUrl = `http://127.0.0.1:${port}`;
  fake.close = () => new Promise((resolve) => server.close(() => resolve()));
  return fake as FakeOrderMarketplace;
}
