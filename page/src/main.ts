import { bootstrap } from './startup/bootstrap'

bootstrap()
