// The interface's message catalogue: one table per language, looked up by dotted key, with English as the
// reference and last resort. Each table ends with the engine's fixed texts (engine/messages/tables), which the
// host sends as an id with arguments (EngineMessage) and the page words with translateMessage.
// English is part of the page; every other table is a chunk of its own, loaded when it is chosen.
import { ref } from 'vue'
import { log } from '../bridge/hostBridge'
import en from './locales/en'

/** A key of the English table; a key it lacks is a type error. */
export type MessageKey = keyof typeof en
export type MessageTable = Readonly<Record<string, string>>
export type MessageVars = Readonly<Record<string, string | number>>

/** The catalogue's languages, in catalogue order; each has a table in locales/. */
// prettier-ignore
export const LANGUAGE_CODES = [
  'zh_CN', 'zh_TW', 'en', 'ja', 'ko', 'de', 'fr', 'es', 'pt_BR', 'pt', 'ru', 'uk', 'it', 'pl', 'vi', 'tr', 'th',
  'hi', 'id', 'nl', 'sv', 'da', 'fi', 'cs', 'el', 'he', 'ro', 'ar', 'bn', 'ta', 'te', 'ur', 'jv', 'pa',
] as const

const tableModules = import.meta.glob<{ default: MessageTable }>(['./locales/*.ts', '!./locales/en.ts'])
const loadedTables = new Map<string, MessageTable>([['en', en]])

const hasTable = (code: string): boolean => (LANGUAGE_CODES as readonly string[]).includes(code)

/** The table of a catalogue language, loading it on first use; rejects when its chunk cannot be read. */
export async function loadMessageTable(code: string): Promise<MessageTable> {
  const loaded = loadedTables.get(code)
  if (loaded) return loaded
  const load = tableModules[`./locales/${code}.ts`]
  if (!hasTable(code) || !load) throw new Error(`no message table for ${code}`)
  const table = (await load()).default
  loadedTables.set(code, table)
  return table
}

export interface LanguageOption {
  readonly code: string
  readonly label: string
}

// The languages the system language is matched against, each named in its own language.
export const LANGUAGES: readonly LanguageOption[] = [
  { code: 'en', label: 'English' },
  { code: 'zh_CN', label: '简体中文' },
  { code: 'zh_TW', label: '繁體中文' },
  { code: 'ja', label: '日本語' },
  { code: 'ko', label: '한국어' },
  { code: 'es', label: 'Español' },
  { code: 'pt_BR', label: 'Português (Brasil)' },
  { code: 'pt', label: 'Português' },
  { code: 'de', label: 'Deutsch' },
  { code: 'fr', label: 'Français' },
  { code: 'it', label: 'Italiano' },
  { code: 'pl', label: 'Polski' },
  { code: 'ru', label: 'Русский' },
  { code: 'tr', label: 'Türkçe' },
  { code: 'vi', label: 'Tiếng Việt' },
  { code: 'id', label: 'Bahasa Indonesia' },
  { code: 'th', label: 'ภาษาไทย' },
  { code: 'hi', label: 'हिन्दी' },
  { code: 'ar', label: 'العربية' },
  { code: 'bn', label: 'বাংলা' },
  { code: 'jv', label: 'Basa Jawa' },
  { code: 'pa', label: 'ਪੰਜਾਬੀ' },
  { code: 'ta', label: 'தமிழ்' },
  { code: 'te', label: 'తెలుగు' },
  { code: 'ur', label: 'اردو' },
]

// The other tables: never chosen by following the system, but offered in Settings beside the ones above.
export const MORE_LANGUAGES: readonly LanguageOption[] = [
  { code: 'uk', label: 'Українська' },
  { code: 'nl', label: 'Nederlands' },
  { code: 'sv', label: 'Svenska' },
  { code: 'da', label: 'Dansk' },
  { code: 'fi', label: 'Suomi' },
  { code: 'cs', label: 'Čeština' },
  { code: 'el', label: 'Ελληνικά' },
  { code: 'he', label: 'עברית' },
  { code: 'ro', label: 'Română' },
]

// The code of the table in use. Every lookup reads it, so changing it redraws every text drawn through `t`.
export const currentLang = ref('en')

// The text of a key in the current table, else in English, else the key itself.
function lookup(key: string): string {
  const english: MessageTable = en
  const table = loadedTables.get(currentLang.value) ?? english
  return table[key] ?? english[key] ?? key
}

export function translate(key: MessageKey, vars?: MessageVars): string {
  let text = lookup(key)
  if (vars) {
    // In record order, so a value that carries a later placeholder is filled by that later entry too.
    for (const [name, value] of Object.entries(vars)) text = text.replaceAll(`{${name}}`, String(value))
  }
  return text
}

export const t = translate
export type Translate = typeof translate

// A fixed text of the engine as the host sends it: its id and named arguments, each a plain value or a
// message of its own.
export interface EngineMessage {
  readonly id: string
  readonly args?: Readonly<Record<string, string | EngineMessage>>
}

export function isEngineMessage(value: unknown): value is EngineMessage {
  return typeof value === 'object' && value !== null && typeof (value as { id?: unknown }).id === 'string'
}

// Words an engine message in the current language. Unlike `translate`, each placeholder is filled once: the
// values are the user's data (channel names, paths), and a brace inside one is shown as it stands.
export function translateMessage(message: EngineMessage): string {
  const template = lookup(message.id)
  return template.replace(/\{([A-Za-z]+)\}/g, (placeholder, name: string) => {
    const args = message.args ?? {}
    if (!Object.prototype.hasOwnProperty.call(args, name)) return placeholder
    const value = args[name]
    return typeof value === 'string' ? value : translateMessage(value)
  })
}

export function useI18n(): { t: typeof translate } {
  return { t: translate }
}

function webViewLanguageTag(): string {
  return typeof navigator === 'undefined' ? '' : (navigator.language ?? '')
}

let latestRequest = 0

// "system" follows the web view's language; an unknown code gives English. The current table stays
// in use until the chosen one has loaded, and only the latest choice is applied.
export async function setLanguage(lang: string): Promise<void> {
  const code = lang === 'system' ? detectSystemLanguage(webViewLanguageTag()) : hasTable(lang) ? lang : 'en'
  const request = ++latestRequest
  if (loadedTables.has(code)) {
    currentLang.value = code
    return
  }
  try {
    await loadMessageTable(code)
    if (request === latestRequest) currentLang.value = code
  } catch (e) {
    log(
      'warn',
      `the ${code} interface texts could not be loaded, English is shown: ${e instanceof Error ? e.message : String(e)}`,
    )
    if (request === latestRequest) currentLang.value = 'en'
  }
}

const RIGHT_TO_LEFT = new Set(['ar', 'he', 'ur'])

/** The way a catalogue language reads. */
export function textDirection(code: string): 'rtl' | 'ltr' {
  return RIGHT_TO_LEFT.has(code) ? 'rtl' : 'ltr'
}

// Catalogue codes use "_" where language tags use "-": zh_CN → zh-CN, pt_BR → pt-BR.
export function toBcp47(code: string): string {
  return code.replace('_', '-')
}

// Maps a language tag such as "zh-Hant-HK" or "de_AT" to one of the offered languages, English when none fits.
export function detectSystemLanguage(tag: string = webViewLanguageTag()): string {
  const normalized = tag.trim().replaceAll('_', '-').toLowerCase()
  if (normalized === '') return 'en'
  const exact = LANGUAGES.find((language) => toBcp47(language.code).toLowerCase() === normalized)
  if (exact) return exact.code

  const [base, ...rest] = normalized.split('-')
  const region = rest.find((part) => /^[a-z]{2}$/.test(part))
  const script = rest.find((part) => part.length === 4)
  if (base === 'zh') return script === 'hant' || ['tw', 'hk', 'mo'].includes(region ?? '') ? 'zh_TW' : 'zh_CN'
  if (base === 'pt') return region === 'br' ? 'pt_BR' : 'pt'
  return LANGUAGES.find((language) => language.code.toLowerCase() === base)?.code ?? 'en'
}
