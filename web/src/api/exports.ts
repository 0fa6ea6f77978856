// Commands of this area: argument and answer types, named as the native records.

// eslint-disable-next-line @typescript-eslint/no-empty-object-type -- filled as the area's views move here
export interface ExportCommands {}
