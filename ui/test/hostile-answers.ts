// Service answers that once stalled every window (all pages share one web process) or left an empty
// card: as deep, as big and as formula-heavy as the core lets an answer be. Each is built in the page
// that shows it, from this source text, so a test or benchmark sends the recipe and not megabytes.
export interface HostileAnswer {
  name: string;
  // An expression over `repeat(text, count)` that makes the answer.
  recipe: string;
  // What the result window falls back to ("depth", "size", ...).
  plain: string;
}

// The core stops reading an answer at 16 MiB.
export const ANSWER_CAP = 16 * 1024 * 1024;

export const HOSTILE_ANSWERS: HostileAnswer[] = [
  { name: '2,000 nested quotes', recipe: "repeat('> ', 2000) + 'deep'", plain: 'depth' },
  { name: '5,000 nested quotes', recipe: "repeat('> ', 5000) + 'deep'", plain: 'size' },
  { name: 'a 3,000-deep list', recipe: "repeat('- ', 3000) + 'deep'", plain: 'depth' },
  { name: '100 kB of plain text', recipe: "repeat('plain words ', 8534)", plain: 'size' },
  { name: '1 MB of plain text', recipe: "repeat('plain words\\n', 87382)", plain: 'size' },
  { name: 'a 200 kB formula', recipe: "'$' + repeat('x^2+', 51200) + 'y$'", plain: 'size' },
  { name: 'the 16 MiB cap', recipe: `repeat('sixteen mebibytes ', ${Math.floor(ANSWER_CAP / 18)})`, plain: 'size' },
];

// Runs in the page: builds the answer of a recipe.
export const buildAnswer = (recipe: string) => `((repeat) => ${recipe})((text, count) => text.repeat(count))`;
