/* global process, console */
// Compares two style dumps of style-dump.tool.ts: prints, per view, the elements whose
// computed styles differ, with the properties that changed.
import { readFileSync } from 'node:fs';

const [before, after] = process.argv.slice(2).map((file) => JSON.parse(readFileSync(file, 'utf8')));
let differences = 0;
for (const view of Object.keys(before)) {
  const a = before[view];
  const b = after[view] ?? {};
  for (const element of new Set([...Object.keys(a), ...Object.keys(b)])) {
    if (a[element] === b[element]) continue;
    differences += 1;
    if (!a[element] || !b[element]) {
      console.log(`${view} | ${element} | ${a[element] ? 'only before' : 'only after'}`);
      continue;
    }
    const old = Object.fromEntries(a[element].split(';').map((pair) => pair.split(/:(.*)/s).slice(0, 2)));
    const now = Object.fromEntries(b[element].split(';').map((pair) => pair.split(/:(.*)/s).slice(0, 2)));
    const changed = Object.keys(old).filter((p) => old[p] !== now[p]).map((p) => `${p}: ${old[p]} -> ${now[p]}`);
    console.log(`${view} | ${element.split('>').slice(-3).join('>')} | ${changed.join(' ; ')}`);
  }
}
console.log(`${differences} elements differ`);
