// One round of the window soak, run in the window's page by the driver as the body of an
// async function: every entry of the main menu in turn, a search in the product pool and
// the product dialog opened and closed with Escape. Answers a JSON line of what it saw;
// a step that found nothing names it in "failed".
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const until = async (test, ms = 15000) => {
  const end = Date.now() + ms;
  for (;;) {
    const value = test();
    if (value) return value;
    if (Date.now() > end) return null;
    await sleep(100);
  }
};
const entries = () => [...document.querySelectorAll('nav[aria-label="Ana menü"] button:not([disabled])')];
const heading = () => (document.querySelector('main h1, h1')?.textContent ?? '').trim();
const rows = () => document.querySelectorAll('.product-table tbody tr.product-table-row');
const setValue = (input, value) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
};
const words = ['Gömlek', 'Elbise', 'İpek', 'Keten', 'Ceket', 'Pamuk', 'Deri', 'Atkı'];
const round = (window.__soakRound = (window.__soakRound ?? 0) + 1);
const out = { views: 0, failed: [] };

const count = entries().length;
for (let index = 0; index < count; index += 1) {
  const entry = entries()[index];
  if (!entry) break;
  entry.click();
  await sleep(2000);
  out.views += 1;
}
if (count === 0) out.failed.push('menu');

// The product pool: a search, then the first product's dialog.
const pool = entries().find((entry) => entry.textContent.includes('Ürün Havuzu'));
if (pool) {
  pool.click();
  await until(() => rows().length > 0);
  const search = [...document.querySelectorAll('.product-pool-toolbar label')]
    .find((label) => label.textContent.trim().startsWith('Arama'))
    ?.querySelector('input');
  if (search) {
    const word = words[round % words.length];
    const before = rows()[0];
    setValue(search, word);
    await until(() => rows()[0] !== before || rows().length === 0, 8000);
    await sleep(1000);
    out.search = { word, rows: rows().length };
    setValue(search, '');
    await sleep(1500);
  } else {
    out.failed.push('search');
  }
  const edit = rows()[0]?.querySelector('button[aria-label="Düzenle"]');
  if (edit) {
    edit.click();
    const dialog = await until(() => document.querySelector('[role="dialog"]'), 8000);
    if (dialog) {
      await sleep(1500);
      document.activeElement?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      const closed = await until(() => !document.querySelector('[role="dialog"]'), 5000);
      out.dialog = closed ? 'opened and closed' : 'left open';
      if (!closed) out.failed.push('dialog close');
    } else {
      out.failed.push('dialog');
    }
  } else {
    out.failed.push('edit button');
  }
} else {
  out.failed.push('product pool');
}
out.heading = heading();
out.nodes = document.getElementsByTagName('*').length;
return JSON.stringify(out);
