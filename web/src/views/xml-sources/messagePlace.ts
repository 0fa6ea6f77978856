// Where an answer of the XML sources view stands: beside the new-source scan button, on
// the card of the source whose button gave it, or (none) at the top of the view.

export type MessagePlace = 'scan' | { sourceId: number };
