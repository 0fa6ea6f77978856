/* global process, console */
// Compares two style dumps of style-dump.tool.ts (gzipped JSON): prints, per view and
// theme, the elements whose computed styles differ, with the properties that changed.
import { readFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';

const read = (file) => {
  const bytes = readFileSync(file);
  return JSON.parse((file.endsWith('.gz') ? gunzipSync(bytes) : bytes).toString('utf8'));
};
const pairs = (text) => Object.fromEntries(text.split(';').map((pair) => pair.split(/:(.*)/s).slice(0, 2)));
const sorted = (text) => text && text.split(';').sort().join(';');
const [before, after] = process.argv.slice(2).map(read);
let differences = 0;
let elements = 0;
for (const view of new Set([...Object.keys(before), ...Object.keys(after)])) {
  const a = before[view] ?? {};
  const b = after[view] ?? {};
  if (!before[view] || !after[view]) console.log(`${view} | only ${before[view] ? 'before' : 'after'}`);
  for (const element of new Set([...Object.keys(a), ...Object.keys(b)])) {
    elements += 1;
    // The order in which custom properties are listed follows their declarations; only
    // the values count.
    if (a[element] === b[element] || sorted(a[element]) === sorted(b[element])) continue;
    differences += 1;
    if (!a[element] || !b[element]) {
      console.log(`${view} | ${element} | ${a[element] ? 'only before' : 'only after'}`);
      continue;
    }
    const old = pairs(a[element]);
    const now = pairs(b[element]);
    const changed = [...new Set([...Object.keys(old), ...Object.keys(now)])]
      .filter((p) => old[p] !== now[p])
      .map((p) => `${p}: ${old[p]} -> ${now[p]}`);
    console.log(`${view} | ${element.split('>').slice(-3).join('>')} | ${changed.join(' ; ')}`);
  }
}
console.log(`${Object.keys(before).length} states, ${elements} elements compared, ${differences} differ`);
