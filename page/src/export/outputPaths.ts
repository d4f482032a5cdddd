// The path arithmetic of the output-path fields: what the Home and Settings views need to tell a
// directory from a file, to adjust an extension and to start the file picker in the right place.
import { formatExtension } from './formats'

const lastSeparator = (path: string) => Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'))

/** The text before the last separator; the separator itself when it is the first character. */
export function getDirectoryPart(path: string): string {
  const at = lastSeparator(path)
  if (at < 0) return ''
  return at === 0 ? path[0] : path.slice(0, at)
}

export function hasNoExtension(path: string): boolean {
  return path.lastIndexOf('.') <= lastSeparator(path)
}

export function endsWithSeparator(path: string): boolean {
  return path.endsWith('/') || path.endsWith('\\')
}

const stripTrailingSeparators = (path: string) => path.replace(/[\\/]+$/, '')

export function normalizePickedPath(path: string): string {
  const trimmed = path.trim()
  if (trimmed === '' || trimmed === '/' || trimmed === '\\') return trimmed
  return stripTrailingSeparators(trimmed)
}

export function browseStartDir(path: string): string {
  if (path === '') return ''
  if (hasNoExtension(path) || endsWithSeparator(path)) return stripTrailingSeparators(path)
  return getDirectoryPart(path)
}

/** Directory mode: a non-empty path without extension, or one that ends with a separator. */
export function isDirectoryMode(path: string): boolean {
  return path !== '' && (hasNoExtension(path) || endsWithSeparator(path))
}

/**
 * The path after choosing another format: a short final extension is replaced, any other one gets
 * the new extension appended, and a directory is left alone.
 */
export function withFormatExtension(path: string, format: string): string {
  const ext = formatExtension(format)
  if (!ext || path === '' || hasNoExtension(path) || endsWithSeparator(path)) return path
  return /\.[A-Za-z0-9]{1,5}$/.test(path) ? path.replace(/\.[A-Za-z0-9]{1,5}$/, `.${ext}`) : `${path}.${ext}`
}

const PER_CHANNEL_VARIABLES = ['%C', '%c', '%T', '%t', '%P', '%p']

/** True when several channels would all be written to the one fixed file this path names. */
export function isFixedFileForMany(path: string, targetCount: number): boolean {
  if (targetCount <= 1 || hasNoExtension(path)) return false
  return !PER_CHANNEL_VARIABLES.some((variable) => path.includes(variable))
}
