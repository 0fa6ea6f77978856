// The icon drawings of the interface, by the shapes the frame names.

import {
  Boxes,
  Database,
  FileDown,
  GitBranch,
  ListChecks,
  PackageSearch,
  Receipt,
  RefreshCw,
  Settings as Gear,
  Store,
  Tags,
  type LucideIcon,
} from 'lucide-react';
import type { NavIcon } from './navigation';

export const NAV_ICONS: Record<NavIcon, LucideIcon> = {
  database: Database,
  branches: GitBranch,
  refresh: RefreshCw,
  boxes: Boxes,
  'parcel-search': PackageSearch,
  store: Store,
  tags: Tags,
  'list-checks': ListChecks,
  'file-down': FileDown,
  receipt: Receipt,
  gear: Gear,
};
