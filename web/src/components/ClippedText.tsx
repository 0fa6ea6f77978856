// A user-given text on one line, cut with an ellipsis; the full text is its `title`.

import type { ElementType } from 'react';

interface Props {
  text: string;
  /** The element to render; a span unless told. */
  as?: ElementType;
  className?: string;
}

export function ClippedText({ text, as: Tag = 'span', className }: Props) {
  return (
    <Tag className={className ? `text-clip ${className}` : 'text-clip'} title={text}>
      {text}
    </Tag>
  );
}
