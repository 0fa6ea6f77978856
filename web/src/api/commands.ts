// The typed command contract: every command's argument and answer types, by name.
// Each area declares its commands in its own file as `{ command_name: { args; answer } }`;
// `call` checks a command's name, arguments and answer against them.
import { invoke } from '../bridge';
import type { CatalogCommands } from './catalog';
import type { CatalogMappingCommands } from './catalogMappings';
import type { ExportCommands } from './exports';
import type { JobCommands } from './jobs';
import type { ListingCommands } from './listings';
import type { MarketplaceAccountCommands } from './marketplaceAccounts';
import type { OrderCommands } from './orders';
import type { PriceStockCommands } from './priceStock';
import type { ProductCommands } from './products';
import type { ProfileCommands } from './profiles';
import type { ReadinessCommands } from './readiness';
import type { PublishedImportCommands } from './publishedImport';
import type { SettingsCommands } from './settings';
import type { XmlSourceCommands } from './xmlSources';

export type Commands = CatalogCommands &
  CatalogMappingCommands &
  ExportCommands &
  JobCommands &
  ListingCommands &
  MarketplaceAccountCommands &
  OrderCommands &
  PriceStockCommands &
  ProductCommands &
  ProfileCommands &
  ReadinessCommands &
  PublishedImportCommands &
  SettingsCommands &
  XmlSourceCommands;

export type CommandName = keyof Commands;
export type CommandArgs<K extends CommandName> = Commands[K] extends { args: infer A } ? A : never;
export type CommandAnswer<K extends CommandName> = Commands[K] extends { answer: infer R } ? R : never;

/** Calls a native command; resolves with its typed answer or rejects with its error text. */
export function call<K extends CommandName>(command: K, args: CommandArgs<K>): Promise<CommandAnswer<K>> {
  return invoke<CommandAnswer<K>>(command, args as Record<string, unknown>);
}
