// A loopback marketplace with a plain JSON order API: GET /orders answers the current
// orders under "orders", after an optional pause, and counts the reads.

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
  orderDate?: string;
  items: FakeOrderLine[];
}

export interface FakeOrderMarketplace {
  /** The base URL an account's settings point at. */
  baseUrl: string;
  orders: FakeOrder[];
  /** Milliseconds waited before each answer. */
  delayMs: number;
  reads: number;
  close(): Promise<void>;
}

export async function startOrderMarketplace(orders: FakeOrder[]): Promise<FakeOrderMarketplace> {
  const fake: Partial<FakeOrderMarketplace> & { orders: FakeOrder[]; delayMs: number; reads: number } = {
    orders,
    delayMs: 0,
    reads: 0,
  };
  const server: Server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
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
