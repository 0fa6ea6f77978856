// The interface's command types against the native records, field by field: for every
// command `Commands` lists, the record its `request` argument and its answer name, and every
// record those reach through their fields, must be declared natively under the same name
// with the same fields (names, types, null or not, optional or not). The native side's
// description comes from build/tests/record_schema (VELMORA_RECORD_SCHEMA names another).

import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

interface NativeField {
  name: string;
  type: string;
  nullable: boolean;
  absent: boolean;
}
type NativeSchema = Record<string, NativeField[]>;

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../../..');

function nativeSchema(): NativeSchema {
  const tool = process.env.VELMORA_RECORD_SCHEMA ?? path.join(root, 'build/tests/record_schema');
  if (!existsSync(tool)) throw new Error(`${tool} is missing: build the record_schema target first`);
  return JSON.parse(execFileSync(tool, { encoding: 'utf8' })) as NativeSchema;
}

/** A TypeScript type as the schema writes one: null apart, literals as their kind. */
interface Shape {
  type: string;
  nullable: boolean;
  /** The named object types it holds (through lists), to compare in turn. */
  records: { name: string; type: ts.Type }[];
}

function shapeOf(checker: ts.TypeChecker, type: ts.Type): Shape {
  const records: Shape['records'] = [];
  let nullable = false;
  const name = (t: ts.Type): string => {
    if (t.isUnion()) {
      const parts = t.types.filter((part) => {
        if (part.flags & (ts.TypeFlags.Null | ts.TypeFlags.Undefined)) {
          nullable = true;
          return false;
        }
        return true;
      });
      const kinds = [...new Set(parts.map((part) => name(part)))];
      return kinds.join('|');
    }
    if (t.flags & (ts.TypeFlags.Null | ts.TypeFlags.Undefined)) {
      nullable = true;
      return '';
    }
    if (t.flags & (ts.TypeFlags.Void | ts.TypeFlags.Never)) return 'void';
    if (t.flags & (ts.TypeFlags.String | ts.TypeFlags.StringLiteral)) return 'string';
    if (t.flags & (ts.TypeFlags.Number | ts.TypeFlags.NumberLiteral)) return 'number';
    if (t.flags & (ts.TypeFlags.Boolean | ts.TypeFlags.BooleanLiteral)) return 'boolean';
    if (t.flags & (ts.TypeFlags.Unknown | ts.TypeFlags.Any)) return 'any';
    if (checker.isArrayType(t)) {
      const element = checker.getTypeArguments(t as ts.TypeReference)[0]!;
      const inner = shapeOf(checker, element);
      records.push(...inner.records);
      const text = inner.nullable ? `(${inner.type}|null)` : inner.type;
      return `${text}[]`;
    }
    const symbol = t.aliasSymbol ?? t.getSymbol();
    const named = symbol?.getName() ?? checker.typeToString(t);
    records.push({ name: named, type: t });
    return named;
  };
  const type_ = name(type);
  return { type: type_, nullable, records };
}

/** Which way a record travels: sent by the interface, answered by the native side. */
type Way = 'sent' | 'answered';

interface Reached {
  type: ts.Type;
  ways: Set<Way>;
}

/** The commands' record types, every record they reach, and the request each command names. */
function interfaceRecords(checker: ts.TypeChecker, commands: ts.Type) {
  const found = new Map<string, Reached>();
  const unnamed: string[] = [];
  const requests = new Map<string, string>();
  const visit = (record: { name: string; type: ts.Type }, where: string, way: Way) => {
    if (record.name === '__type' || record.name === '__object') {
      unnamed.push(where);
      return;
    }
    const known = found.get(record.name);
    if (known?.ways.has(way)) return;
    if (known) known.ways.add(way);
    else found.set(record.name, { type: record.type, ways: new Set([way]) });
    for (const property of record.type.getProperties()) {
      const shape = shapeOf(checker, checker.getTypeOfSymbol(property));
      for (const inner of shape.records) visit(inner, `${record.name}.${property.getName()}`, way);
    }
  };
  for (const command of commands.getProperties()) {
    const entry = checker.getTypeOfSymbol(command);
    const args = entry.getProperty('args');
    const answer = entry.getProperty('answer');
    if (!args || !answer) throw new Error(`${command.getName()} has no args or answer`);
    const request = checker.getTypeOfSymbol(args).getProperty('request');
    if (request) {
      const records = shapeOf(checker, checker.getTypeOfSymbol(request)).records;
      for (const record of records) visit(record, command.getName(), 'sent');
      if (records[0]) requests.set(command.getName(), records[0].name);
    }
    for (const record of shapeOf(checker, checker.getTypeOfSymbol(answer)).records) {
      visit(record, command.getName(), 'answered');
    }
  }
  return { found, unnamed, requests };
}

/** The record each command entry reads as its `request` (src/lib/entries/*.cpp). */
function nativeRequests(): Map<string, string> {
  const folder = path.join(root, 'src/lib/entries');
  const out = new Map<string, string>();
  for (const file of readdirSync(folder).filter((name) => name.endsWith('.cpp'))) {
    const text = readFileSync(path.join(folder, file), 'utf8');
    for (const match of text.matchAll(/^std::string (\w+)\(const CommandCall& call\) \{\n([\s\S]*?)^\}/gm)) {
      const read = /(?:optional_)?request<(\w+)>/.exec(match[2]!);
      if (read) out.set(match[1]!, read[1]!);
    }
  }
  return out;
}

/**
 * What differs between a TypeScript record and the native one of its name. Names and
 * types must agree both ways. What the interface sends may be left out or null only where
 * the native reader takes none; what it is answered it must take as null wherever the
 * native writer may write null.
 */
function differences(checker: ts.TypeChecker, name: string, reached: Reached, native: NativeField[]): string[] {
  const { type, ways } = reached;
  const out: string[] = [];
  const properties = new Map(type.getProperties().map((p) => [p.getName(), p]));
  for (const field of native) {
    const property = properties.get(field.name);
    if (!property) {
      out.push(`${name}.${field.name}: missing in the interface`);
      continue;
    }
    properties.delete(field.name);
    const optional = (property.flags & ts.SymbolFlags.Optional) !== 0;
    const shape = shapeOf(checker, checker.getTypeOfSymbol(property));
    // A field typed `null` alone sends none: the native reader must take null.
    const onlyNull = shape.type === '' && shape.nullable;
    if (field.type !== 'any' && shape.type !== field.type && !(onlyNull && field.nullable)) {
      out.push(`${name}.${field.name}: ${shape.type || 'null'} here, ${field.type} natively`);
    }
    if (ways.has('sent')) {
      if (optional && !field.absent) out.push(`${name}.${field.name}: may be left out here, required natively`);
      if (shape.nullable && !field.nullable && !NULL_REFUSED_NATIVELY.has(`${name}.${field.name}`)) {
        out.push(`${name}.${field.name}: may be sent as null, refused natively`);
      }
    }
    if (ways.has('answered') && field.nullable && !shape.nullable && !optional) {
      out.push(`${name}.${field.name}: never null here, may be answered null`);
    }
  }
  for (const extra of properties.keys()) out.push(`${name}.${extra}: not a native field`);
  return out;
}

function load() {
  const commandsFile = path.join(here, 'commands.ts');
  const program = ts.createProgram([commandsFile], { strict: true, noEmit: true, skipLibCheck: true, types: [] });
  const checker = program.getTypeChecker();
  const source = program.getSourceFile(commandsFile)!;
  const declaration = source.statements.find(
    (statement): statement is ts.TypeAliasDeclaration => ts.isTypeAliasDeclaration(statement) && statement.name.text === 'Commands',
  )!;
  return { checker, commands: checker.getTypeAtLocation(declaration.name) };
}

/**
 * Answers the native side writes by hand rather than from a record, with the reason: the
 * contract cannot reach them. A name here that becomes a record is compared again.
 */
const WRITTEN_BY_HAND: Record<string, string> = {
  // write_xml_analysis_result (src/commands/xml_sources/simulation.cpp)
  XmlStructureAnalysis: 'the structure analysis',
  XmlFieldCandidate: 'a field of the structure analysis',
  XmlSampleField: 'a sample field of the structure analysis',
};

/**
 * Fields the interface sends as null on purpose, so that the native reader refuses a text
 * the seller typed in its own words (policyDraft.ts: a count that is not a whole number).
 */
const NULL_REFUSED_NATIVELY = new Set([
  'UpdateXmlSourceMissingPolicyRequest.missing_grace_days',
  'UpdateXmlSourceMissingPolicyRequest.missing_drop_threshold_percent',
  'UpdateXmlSourceMissingPolicyRequest.price_stock_check_interval_minutes',
]);

/** Fields a native writer appends by hand after its record's own. */
const APPENDED_BY_HAND: Record<string, NativeField[]> = {
  // write_saved_xml_catalog_mappings (src/commands/xml_sources/catalog_decisions.cpp)
  XmlCatalogMatchAnalysis: [{ name: 'analysis_error', type: 'string', nullable: true, absent: true }],
};

describe('the command contract', () => {
  const { checker, commands } = load();
  const native = nativeSchema();
  for (const [name, fields] of Object.entries(APPENDED_BY_HAND)) native[name] = [...(native[name] ?? []), ...fields];
  const { found, unnamed, requests } = interfaceRecords(checker, commands);

  it('reaches a named record for every command request and answer', () => {
    expect(commands.getProperties().length).toBeGreaterThan(100);
    expect(unnamed).toEqual([]);
  });

  it('names each command request as the native entry reads it', () => {
    const read = nativeRequests();
    const wrong = [...requests]
      .filter(([command, name]) => read.has(command) && read.get(command) !== name)
      .map(([command, name]) => `${command}: ${name} here, ${read.get(command)} natively`);
    expect(wrong).toEqual([]);
  });

  it('names only records the native side declares', () => {
    const unknown = [...found.keys()].filter((name) => !(name in native) && !(name in WRITTEN_BY_HAND));
    expect(unknown).toEqual([]);
    expect(Object.keys(WRITTEN_BY_HAND).filter((name) => name in native)).toEqual([]);
  });

  it('declares each record with the native fields', () => {
    const all = [...found].flatMap(([name, reached]) =>
      native[name] ? differences(checker, name, reached, native[name]) : [],
    );
    expect(all).toEqual([]);
  });
});
