// A loopback fake of Trendyol's seller API, as the desktop's Trendyol adapter speaks it:
// Basic authentication with the API key and secret, and
//   GET /integration/product/sellers/{supplierId}/products/approved?page&size[&status]
//       the account test and the seller's listings: pages of `size` under "content" with
//       "totalElements", "totalPages" and "page"; status=onSale filters on the first
//       variant's `onSale`; a status the filter does not document is ignored, as Trendyol does
//   GET /integration/product/product-categories   {"categories":[{id,name,subCategories}]}
//   GET /integration/product/brands?page&size      {"brands":[{id,name}]}, pages of `size`
//   GET /integration/product/categories/{categoryId}/attributes
//                                                  {"id","name","categoryAttributes":[{attribute:{id,name},required,
//                                                  varianter,slicer,allowCustom,allowMultipleAttributeValues,
//                                                  attributeValues?}]} for the categories of `categoryAttributes`
//   GET /integration/product/categories/{categoryId}/attributes/{attributeId}/values?page&size
//                                                  {"totalPages","page","content":[{attributeValueId,attributeValue}]}
//   POST /integration/product/sellers/{supplierId}/v2/products  {"items":[…]} → {"batchRequestId"};
//       with `categoryAttributes` an item whose attributes are not what its category lists
//       (an id or value id never given, a text where no custom value is taken, a required
//       attribute missing) is FAILED in its batch with the reason
//   POST /integration/product/sellers/{supplierId}/products/unapproved-bulk-update  {"items":[…]} → {"batchRequestId"}:
//       the update of a product Trendyol has not approved yet, its batch answered as a create's
//   POST /integration/inventory/sellers/{supplierId}/products/price-and-inventory
//                                                  {"items":[{barcode,quantity,salePrice,listPrice}]} → {"batchRequestId"}
//   GET /integration/product/sellers/{supplierId}/products/batch-requests/{id}
//                                                  {"batchRequestId","status","items":[{status,requestItem,failureReasons}]}
//       with the items of `rejectedBarcodes` FAILED once the batch is COMPLETED (and with
//       `emptyFailureMembers` every other item carrying "error":false, "errors":0 and empty
//       "failures", as some answers do), and with
//       `refuseUnknownBarcodes` a price-and-inventory item FAILED "Ürün bulunamadı." when no
//       listing and no accepted create holds its barcode, as Trendyol refuses such updates
//   GET /integration/order/sellers/{supplierId}/orders?page&size
//                                                  the seller's packages under "content" with "totalPages"
//   POST /integration/sellers/{supplierId}/seller-invoice-links  {invoiceLink, shipmentPackageId} → 201 with no body
// A request with other credentials is answered 401, as Trendyol does. On a bad day
// (`outage`) every request is answered 429 (with Retry-After) or 500 by the gateway before
// any key is looked at, or held without an answer until the fake closes.

import { createServer, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface TrendyolCategory {
  id: number;
  name: string;
  subCategories: TrendyolCategory[];
}

/** One attribute of a category as the attribute list gives it. */
export interface FakeCategoryAttribute {
  id: number;
  name: string;
  required?: boolean;
  varianter?: boolean;
  slicer?: boolean;
  allowCustom?: boolean;
  multiple?: boolean;
  values?: { id: number; name: string }[];
  /** The values are left out of the attribute list and answered only on the values path. */
  valuesOnOwnPath?: boolean;
}

/** Why the create refuses an item's attributes against its category's; null when it takes them. */
function attributeFault(item: Record<string, unknown>, categories: Record<number, FakeCategoryAttribute[]>): string | null {
  const offeredAttributes = categories[Number(item.categoryId)];
  if (!offeredAttributes) return `Kategori bulunamadı: ${String(item.categoryId)}`;
  const sent = new Set<number>();
  for (const attribute of (item.attributes ?? []) as Record<string, unknown>[]) {
    const offered = offeredAttributes.find((s) => s.id === attribute.attributeId);
    if (!offered) return `Kategoride olmayan özellik: ${String(attribute.attributeId)}`;
    sent.add(offered.id);
    if (typeof attribute.attributeValue === 'string') {
      if (!offered.allowCustom) return `Özellik ${offered.name} serbest değer almaz.`;
      continue;
    }
    const ids = attribute.attributeValueIds;
    if (!Array.isArray(ids) || ids.length === 0) return `Özellik ${offered.name}: değer yok.`;
    if (ids.length > 1 && !offered.multiple) return `Özellik ${offered.name} tek değer alır.`;
    for (const id of ids) {
      if (!(offered.values ?? []).some((v) => v.id === id)) return `Özellik ${offered.name} için geçersiz değer: ${String(id)}`;
    }
  }
  const missing = offeredAttributes.find((s) => s.required && !sent.has(s.id));
  return missing ? `Zorunlu özellik eksik: ${missing.name}` : null;
}

export interface FakeTrendyolOptions {
  supplierId: string;
  apiKey: string;
  apiSecret: string;
  categories: TrendyolCategory[];
  brands: { id: number; name: string }[];
  /** The attributes of leaf categories by category id, as the category attribute list answers them. */
  categoryAttributes?: Record<number, FakeCategoryAttribute[]>;
  /** The seller's approved products, as Trendyol lists them (each with its `variants`). */
  listings?: TrendyolListing[];
  /** Answers the listings' barcodes and stock codes with blanks around them, as some sellers' listings carry them. */
  padCodes?: boolean;
  /** Answers the whole listing on every page, whatever size was asked for. */
  ignorePageSize?: boolean;
  /** Refuses a price/stock update for a barcode the seller's catalogue does not hold. */
  refuseUnknownBarcodes?: boolean;
  /** The seller's order packages, newest first, as Trendyol lists them (dates in epoch milliseconds). */
  orders?: TrendyolOrderPackage[];
  /** Every order page after the first starts with the last package of the page before, as the
   *  list does when a package changes while it is read page by page. */
  repeatOrdersAcrossPages?: boolean;
}

/** The listing with its own and its variants' barcodes and stock codes padded with blanks. */
function padListingCodes(listing: TrendyolListing): TrendyolListing {
  const pad = (item: Record<string, unknown>) => {
    const out = { ...item };
    for (const key of ['barcode', 'stockCode']) if (typeof out[key] === 'string') out[key] = `  ${out[key] as string} `;
    return out;
  };
  return { ...pad(listing), ...(listing.variants ? { variants: listing.variants.map(pad) } : {}) };
}

export type TrendyolOrderPackage = Record<string, unknown> & {
  shipmentPackageId: number;
  orderDate: number;
  lines: Record<string, unknown>[];
};

export type TrendyolListing = Record<string, unknown> & { variants?: Record<string, unknown>[] };

/** Whether a listing counts as on sale: its first variant's `onSale`, true when absent. */
function listingOnSale(listing: TrendyolListing): boolean {
  const first = listing.variants?.[0] ?? listing;
  return first.onSale !== false;
}

export interface FakeTrendyol {
  baseUrl: string;
  /** Paths of the requests received, in order. */
  requests: string[];
  /** The items of every product-create request, in order. */
  createdItems: Record<string, unknown>[];
  /** The items of each product-create request, one list per request. */
  creates: Record<string, unknown>[][];
  /** The items of each unapproved-product update, one list per request. */
  unapprovedUpdates: Record<string, unknown>[][];
  /** Successful batch items carry "error":false, "errors":0 and "failures":[] beside their empty reasons. */
  emptyFailureMembers: boolean;
  /** The items of every price-and-inventory request, in order. */
  priceStockItems: Record<string, unknown>[];
  /** The body of every invoice-link request, in order. */
  invoiceLinks: Record<string, unknown>[];
  /** The status the next batch queries answer ("IN_PROGRESS" until set). */
  batchStatus: string;
  /**
   * Barcodes whose items a COMPLETED batch answers FAILED, with this failure reason, or
   * with none when it is null; every other item is SUCCESS.
   */
  rejectedBarcodes: Map<string, string | null>;
  /**
   * How product creates are answered: with a batch id (`batch`, the default), with a
   * gateway's 200 HTML page (`html`), or not at all: read, then the connection is closed
   * (`drop`). Every create is counted in `createCount` whatever the answer.
   */
  createAnswer: 'batch' | 'html' | 'drop';
  /** Product-create requests received. */
  readonly createCount: number;
  /** Holds the brand answers until the returned release is called. */
  /** Takes only this key from now on, as after the seller renewed it in Trendyol's seller panel. */
  rotateKey(apiKey: string, apiSecret: string): void;
  /** How the gateway answers every request from now on: 429, 500, `hang` (never), or null (as usual). */
  outage: 429 | 500 | 'hang' | null;
  holdBrands(): () => void;
  /** Holds the listing pages (not the one-row count answers) until the returned release is called. */
  holdListings(): () => void;
  close(): Promise<void>;
}

export async function startTrendyol(options: FakeTrendyolOptions): Promise<FakeTrendyol> {
  const requests: string[] = [];
  const createdItems: Record<string, unknown>[] = [];
  const creates: Record<string, unknown>[][] = [];
  const unapprovedUpdates: Record<string, unknown>[][] = [];
  const priceStockItems: Record<string, unknown>[] = [];
  const invoiceLinks: Record<string, unknown>[] = [];
  const batches = new Map<string, { priceStock: boolean; items: Record<string, unknown>[] }>();
  const state = {
    batchStatus: 'IN_PROGRESS',
    createAnswer: 'batch' as 'batch' | 'html' | 'drop',
    createCount: 0,
    emptyFailureMembers: false,
    outage: null as 429 | 500 | 'hang' | null,
  };
  const hung: ServerResponse[] = [];
  const rejectedBarcodes = new Map<string, string | null>();
  // The barcodes the seller's catalogue holds: its listings' and those of accepted creates.
  const catalogueHolds = (barcode: string) =>
    (options.listings ?? []).some((listing) =>
      [listing, ...(listing.variants ?? [])].some((item) => item.barcode === barcode),
    ) ||
    (!rejectedBarcodes.has(barcode) && createdItems.some((item) => item.barcode === barcode));
  let held: Promise<void> = Promise.resolve();
  let heldListings: Promise<void> = Promise.resolve();
  const basic = (key: string, secret: string) => `Basic ${Buffer.from(`${key}:${secret}`).toString('base64')}`;
  let expected = basic(options.apiKey, options.apiSecret);
  const approved = `/integration/product/sellers/${options.supplierId}/products/approved`;
  const products = `/integration/product/sellers/${options.supplierId}/v2/products`;
  const unapprovedUpdate = `/integration/product/sellers/${options.supplierId}/products/unapproved-bulk-update`;
  const batchPrefix = `/integration/product/sellers/${options.supplierId}/products/batch-requests/`;
  const attributeFaults = new Map<string, string>();
  const priceAndInventory = `/integration/inventory/sellers/${options.supplierId}/products/price-and-inventory`;

  const server: Server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    requests.push(url.pathname);
    const answer = (status: number, body: unknown) =>
      response.writeHead(status, { 'Content-Type': 'application/json' }).end(JSON.stringify(body));

    if (state.outage === 'hang') return void hung.push(response);
    if (state.outage === 429) {
      return response
        .writeHead(429, { 'Content-Type': 'application/json', 'Retry-After': '60' })
        .end(JSON.stringify({ errors: [{ message: 'Too Many Requests' }] }));
    }
    if (state.outage === 500) return answer(500, { errors: [{ message: 'Internal Server Error' }] });
    if (request.headers.authorization !== expected) return answer(401, { errors: [{ message: 'Unauthorized' }] });

    if (request.method === 'POST' && url.pathname === unapprovedUpdate) {
      const chunks: Buffer[] = [];
      request.on('data', (chunk: Buffer) => chunks.push(chunk));
      request.on('end', () => {
        const body = JSON.parse(Buffer.concat(chunks).toString()) as { items?: Record<string, unknown>[] };
        const items = body.items ?? [];
        unapprovedUpdates.push(items);
        const id = `batch-${batches.size + 1}`;
        batches.set(id, { priceStock: false, items });
        answer(200, { batchRequestId: id });
      });
      return;
    }
    if (request.method === 'POST' && (url.pathname === products || url.pathname === priceAndInventory)) {
      const received = url.pathname === products ? createdItems : priceStockItems;
      const chunks: Buffer[] = [];
      request.on('data', (chunk: Buffer) => chunks.push(chunk));
      request.on('end', () => {
        const body = JSON.parse(Buffer.concat(chunks).toString()) as { items?: Record<string, unknown>[] };
        const items = body.items ?? [];
        received.push(...items);
        if (url.pathname === products) {
          state.createCount += 1;
          creates.push(items);
          if (options.categoryAttributes) {
            for (const item of items) {
              const fault = attributeFault(item, options.categoryAttributes);
              if (fault) attributeFaults.set(String(item.barcode), fault);
            }
          }
          if (state.createAnswer === 'drop') return request.socket.destroy();
          if (state.createAnswer === 'html') {
            return response.writeHead(200, { 'Content-Type': 'text/html' }).end('<html><body>Gateway OK</body></html>');
          }
        }
        const id = `batch-${batches.size + 1}`;
        batches.set(id, { priceStock: url.pathname === priceAndInventory, items });
        answer(200, { batchRequestId: id });
      });
      return;
    }
    if (request.method === 'POST' && url.pathname === `/integration/sellers/${options.supplierId}/seller-invoice-links`) {
      const chunks: Buffer[] = [];
      request.on('data', (chunk: Buffer) => chunks.push(chunk));
      request.on('end', () => {
        invoiceLinks.push(JSON.parse(Buffer.concat(chunks).toString()) as Record<string, unknown>);
        response.writeHead(201).end();
      });
      return;
    }
    if (request.method !== 'GET') return answer(405, { errors: [{ message: 'Method Not Allowed' }] });
    if (url.pathname.startsWith(batchPrefix)) {
      const id = decodeURIComponent(url.pathname.slice(batchPrefix.length));
      const batch = batches.get(id);
      if (!batch) return answer(404, { errors: [{ message: 'Batch bulunamadı' }] });
      const completed = state.batchStatus === 'COMPLETED';
      return answer(200, {
        batchRequestId: id,
        status: state.batchStatus,
        items: batch.items.map((item) => {
          const barcode = typeof item.barcode === 'string' ? item.barcode : '';
          if (completed && batch.priceStock && options.refuseUnknownBarcodes && !catalogueHolds(barcode)) {
            return { status: 'FAILED', requestItem: item, failureReasons: ['Ürün bulunamadı.'] };
          }
          if (completed && !batch.priceStock && attributeFaults.has(barcode)) {
            return { status: 'FAILED', requestItem: item, failureReasons: [attributeFaults.get(barcode)] };
          }
          if (completed && rejectedBarcodes.has(barcode)) {
            const reason = rejectedBarcodes.get(barcode);
            return { status: 'FAILED', requestItem: item, failureReasons: reason ? [reason] : [] };
          }
          const empty = state.emptyFailureMembers ? { error: false, errors: 0, failures: [] } : {};
          return { status: completed ? 'SUCCESS' : state.batchStatus, requestItem: item, failureReasons: [], ...empty };
        }),
      });
    }

    if (url.pathname === approved) {
      const status = url.searchParams.get('status');
      const listed = (options.listings ?? []).filter(
        (listing) => status !== 'onSale' || listingOnSale(listing),
      );
      const page = Number(url.searchParams.get('page') ?? '0');
      const size = Math.max(1, Number(url.searchParams.get('size') ?? '100'));
      const body = {
        page,
        size,
        totalElements: listed.length,
        totalPages: Math.max(1, Math.ceil(listed.length / size)),
        content: (options.ignorePageSize ? listed : listed.slice(page * size, (page + 1) * size)).map((listing) =>
          options.padCodes ? padListingCodes(listing) : listing,
        ),
      };
      if (size === 1) return answer(200, body);
      void heldListings.then(() => answer(200, body));
      return;
    }
    const attributePath = /^\/integration\/product\/categories\/(\d+)\/attributes(?:\/(\d+)\/values)?$/.exec(url.pathname);
    if (attributePath) {
      const category = Number(attributePath[1]);
      const offeredAttributes = options.categoryAttributes?.[category];
      if (!offeredAttributes) return answer(404, { errors: [{ message: 'Kategori bulunamadı' }] });
      if (attributePath[2] !== undefined) {
        const offered = offeredAttributes.find((s) => s.id === Number(attributePath[2]));
        if (!offered) return answer(404, { errors: [{ message: 'Özellik bulunamadı' }] });
        const values = offered.values ?? [];
        const page = Number(url.searchParams.get('page') ?? '0');
        const size = Math.max(1, Math.min(1000, Number(url.searchParams.get('size') ?? '10')));
        return answer(200, {
          totalElements: values.length,
          totalPages: Math.ceil(values.length / size),
          page,
          size,
          content: values.slice(page * size, (page + 1) * size).map((v) => ({ attributeValueId: v.id, attributeValue: v.name })),
        });
      }
      return answer(200, {
        id: category,
        name: String(category),
        displayName: String(category),
        categoryAttributes: offeredAttributes.map((offered) => ({
          allowCustom: offered.allowCustom ?? false,
          attribute: { id: offered.id, name: offered.name },
          categoryId: category,
          required: offered.required ?? false,
          varianter: offered.varianter ?? false,
          slicer: offered.slicer ?? false,
          allowMultipleAttributeValues: offered.multiple ?? false,
          ...(offered.valuesOnOwnPath ? {} : { attributeValues: offered.values ?? [] }),
        })),
      });
    }
    if (url.pathname === '/integration/product/product-categories') {
      return answer(200, { categories: options.categories });
    }
    if (url.pathname === '/integration/product/brands') {
      const page = Number(url.searchParams.get('page') ?? '0');
      const size = Number(url.searchParams.get('size') ?? '1000');
      void held.then(() => answer(200, { brands: options.brands.slice(page * size, (page + 1) * size) }));
      return;
    }
    if (url.pathname === `/integration/order/sellers/${options.supplierId}/orders`) {
      const packages = options.orders ?? [];
      const page = Number(url.searchParams.get('page') ?? '0');
      const size = Math.max(1, Number(url.searchParams.get('size') ?? '50'));
      const step = options.repeatOrdersAcrossPages && size > 1 ? size - 1 : size;
      const content = packages.slice(page * step, page * step + size);
      const totalPages = packages.length <= size ? 1 : 1 + Math.ceil((packages.length - size) / step);
      return answer(200, { page, size, totalPages, totalElements: packages.length, content });
    }
    return answer(404, { errors: [{ message: 'Not Found' }] });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    baseUrl: `http://127.0.0.1:${port}`,
    requests,
    createdItems,
    creates,
    unapprovedUpdates,
    priceStockItems,
    invoiceLinks,
    get batchStatus() {
      return state.batchStatus;
    },
    set batchStatus(status: string) {
      state.batchStatus = status;
    },
    rejectedBarcodes,
    get emptyFailureMembers() {
      return state.emptyFailureMembers;
    },
    set emptyFailureMembers(on: boolean) {
      state.emptyFailureMembers = on;
    },
    get createAnswer() {
      return state.createAnswer;
    },
    set createAnswer(mode: 'batch' | 'html' | 'drop') {
      state.createAnswer = mode;
    },
    get createCount() {
      return state.createCount;
    },
    rotateKey: (apiKey, apiSecret) => {
      expected = basic(apiKey, apiSecret);
    },
    get outage() {
      return state.outage;
    },
    set outage(mode: 429 | 500 | 'hang' | null) {
      state.outage = mode;
    },
    holdBrands: () => {
      let release = () => {};
      held = new Promise<void>((resolve) => (release = resolve));
      return () => {
        held = Promise.resolve();
        release();
      };
    },
    holdListings: () => {
      let release = () => {};
      heldListings = new Promise<void>((resolve) => (release = resolve));
      return () => {
        heldListings = Promise.resolve();
        release();
      };
    },
    close: () =>
      new Promise((resolve) => {
        for (const response of hung.splice(0)) response.socket?.destroy();
        server.close(() => resolve());
      }),
  };
}
